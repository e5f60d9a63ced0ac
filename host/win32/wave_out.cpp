// The waveOut device: the wave mapper, no callback; the done flags of the twelve headers
// are polled when new frames arrive.
#include <windows.h>
#include <mmsystem.h>

#include "host/wave_out.h"

namespace {
HWAVEOUT device;
WAVEHDR headers[kWaveBuffers];

bool win_open(int rate) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = DWORD(rate);
  format.wBitsPerSample = 16;
  // 2 channels of 16 bits make 4 bytes a frame, so a rate of 44,100 gives 176,400 bytes a second.
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = DWORD(rate) * 4;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    device = nullptr;
    return false;
  }
  for (int i = 0; i < kWaveBuffers; ++i) {
    headers[i] = WAVEHDR{};
    headers[i].lpData = reinterpret_cast<LPSTR>(wave_output.buffers[i]);
    headers[i].dwBufferLength = kWaveBufferBytes;
    // With this flag win_done reports a buffer as free before its first use; without
    // WHDR_PREPARED, win_queue skips the unprepare.
    headers[i].dwFlags = WHDR_DONE;  // free
  }
  return true;
}

bool win_done(int index) { return (headers[index].dwFlags & WHDR_DONE) != 0; }

// Call this only for an index win_done reports free, as a header still playing cannot be
// unprepared. The data is not copied here and must stay unchanged until the header is done again.
void win_queue(int index, const uint8_t* data, int bytes) {
  WAVEHDR& h = headers[index];
  if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &h, sizeof h);
  h.dwFlags = 0;
  h.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(data));
  h.dwBufferLength = DWORD(bytes);
  waveOutPrepareHeader(device, &h, sizeof h);
  waveOutWrite(device, &h, sizeof h);
}

// waveOutReset marks the pending headers done, so win_done then reports them free.
void win_reset() { waveOutReset(device); }

const WaveDevice wave_mapper = {win_open, win_done, win_queue, win_reset};
}  // namespace

const WaveDevice* platform_wave_device() { return &wave_mapper; }
