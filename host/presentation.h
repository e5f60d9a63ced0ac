// Per-field presentation: field counting, frame dumps, the field limit, showing the frame
// and pacing to 60 fields per second of wall-clock time.
#pragma once
#include <cstddef>
#include <cstdint>

// Fields counted so far (the input script's current field number).
extern uint64_t field_counter;

struct FramePacer {
  double deadline;     // seconds since start-up; negative = not yet synchronised
  int32_t late_count;  // consecutive late fields
};
extern FramePacer frame_pacer;

// Asked once per field, after the input poll: whether the field's picture will be used. It
// is when a frame dump falls on the field, when a saved state waits in the hotkey queue (the
// state keeps the picture), and when a window shows it, unless a run-ahead pass after this
// field of the outermost loop shows its own frame in its place.
bool field_picture_wanted();
// Called once per field by the field tick (and for a held run-ahead frame); pixels is null
// when the field's picture was not wanted.
void present_frame(const uint32_t* pixels, int width, int height);
// Seconds since window_init read the counter.
double seconds_since_start();
// Reads the counter's start value and frequency and asks for 1 ms timer resolution.
void start_clock();
// One pacing step: the late-field rule, then the wait for the next 1/60 s deadline.
void pace_field();

constexpr int kBmpHeaderSize = 54;
void build_bmp_header(uint8_t out[kBmpHeaderSize], int width, int height);
// A 32-bit top-down BMP of the frame, written whole or not at all; false, with the first such
// failure of the run named in the log, when it cannot be written.
bool write_frame_dump(const char* path, const uint32_t* pixels, int width, int height);

// The GDI picture: a 4:3 box centred in a client area of cw x ch.
struct GdiBox {
  int left, top, width, height;
};
GdiBox gdi_box(int cw, int ch);

void reset_presentation();
