// The parts of a runtime snapshot that each owner captures, frees and restores itself.
// Each owner defines its own record type; the save-state code only passes them around.
#pragma once
#include <cstdint>

struct OsState;
struct CdfmState;
struct AudioState;
struct VideoState;

// Capture returns null when host memory runs out (nothing is kept then). Free accepts null.
// Restore returns 0, or -1 on failure (null included).
OsState* capture_os_state();
void free_os_state(OsState* part);
int restore_os_state(const OsState* part);

CdfmState* capture_cdfm_state();
void free_cdfm_state(CdfmState* part);
int restore_cdfm_state(const CdfmState* part);

AudioState* capture_audio_state();
void free_audio_state(AudioState* part);
int restore_audio_state(const AudioState* part);
// Captures into an earlier record, reusing its buffers where their sizes still fit, so that
// a capture once per run-ahead pass does not allocate anew; null (the record freed) on
// failure, a fresh capture when given null. A journaled record (the run-ahead one) copies
// only the stretches of the sound ring written since it last matched the live ring, at its
// capture and at its restore; nothing but the audio driver may write the ring meanwhile.
AudioState* recapture_audio_state(AudioState* part, bool journaled = false);

VideoState* capture_video_state();
void free_video_state(VideoState* part);
int restore_video_state(const VideoState* part);
// As recapture_audio_state; without the frame when with_frame is false (a run-ahead pass
// draws into a frame of its own, so the live one needs no copy), and its restore then leaves
// the frame as it is.
VideoState* recapture_video_state(VideoState* part, bool with_frame = true);
// Puts `frame` (768 x 240) in place of the frame the field tick draws into and returns the
// one it replaces.
uint32_t* swap_video_frame(uint32_t* frame);
