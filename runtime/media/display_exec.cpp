// Video start-up and the display instructions.
#include <cstdlib>
#include <cstring>

#include "runtime/core/log.h"
#include "runtime/core/time_base.h"
#include "runtime/media/video_state.h"

// Null until video_init allocates it. The instructions executed below only change the shared video
// state: field_tick feeds them from the field and line tables, and a line's instructions run
// before that line is decoded and mixed.
uint32_t* host_frame;

// Frees neither buffer. The new one needs room for kFramePixels pixels, since video_init clears
// that many in whichever frame is current.
uint32_t* swap_video_frame(uint32_t* frame) {
  uint32_t* replaced = host_frame;
  host_frame = frame;
  return replaced;
}

void video_init() {
  // The frame lives for the whole run and is never reallocated (snapshots copy into it).
  if (!host_frame) host_frame = static_cast<uint32_t*>(std::calloc(kFramePixels, sizeof(uint32_t)));
  if (!host_frame) fatal_error("could not allocate the video frame");
  std::memset(host_frame, 0, kFramePixels * sizeof(uint32_t));
  std::memset(video.clut, 0, sizeof video.clut);
  video.regs = DecoderRegisters{};
  video.plane[0] = PlaneRegisters{};
  video.plane[1] = PlaneRegisters{};
  // A plane left at weight 0 by the reset above would mix to black.
  video.plane[0].weight = 63;
  video.plane[1].weight = 63;
  video.display_signals = 0;
  scheduler_hooks.field_tick = field_tick;
}

void exec_display_instruction(int plane, DisplayInstruction instruction) {
  uint32_t op = instruction >> 24, value = instruction & 0xFFFFFF;
  PlaneRegisters& p = video.plane[plane];
  if (op < 0x40) return;
  if (op < 0x50) { p.address = value; return; }
  if (op < 0x60) return;
  // Only counted here: field_tick zeroes the count before the programs run, and send_line_signal
  // works through it after the last line.
  if (op < 0x70) { ++video.display_signals; return; }
  if (op < 0x78) return;
  if (op < 0x80) { p.parameters = value; return; }
  // Each plane writes through its own bank of 64 entries: with bank 2, opcode 0x85 sets entry 2 *
  // 64 + 5 = 133.
  if (op < 0xC0) { video.clut[p.clut_bank * 64 + (op - 0x80)] = value; return; }
  if (op >= 0xD0 && op <= 0xD7) { video.regs.region[op - 0xD0] = value; return; }
  switch (op) {
    // The coding, transparency and order registers follow plane A's program only.
    case 0xC0: if (plane == 0) video.regs.icm = value; break;
    case 0xC1: if (plane == 0) video.regs.tc = value; break;
    case 0xC2: if (plane == 0) video.regs.po = value; break;
    case 0xC3: p.clut_bank = value & 3; break;
    case 0xC4: video.plane[0].transparent_colour = value; break;
    case 0xC6: video.plane[1].transparent_colour = value; break;
    case 0xC7: video.plane[0].mask_colour = value; break;
    case 0xC9: video.plane[1].mask_colour = value; break;
    case 0xCA: video.plane[0].dyuv_start = value; break;
    case 0xCB: video.plane[1].dyuv_start = value; break;
    case 0xD8: video.regs.backdrop = value & 0xF; break;
    case 0xD9:
    case 0xDA: {
      // 0xD9 selects plane 0 and 0xDA plane 1: 0xDA800003 turns on plane 1's mosaic with factor 3.
      PlaneRegisters& m = video.plane[op - 0xD9];
      m.mosaic_enable = (value >> 23) & 1;
      m.mosaic_factor = value & 0xFF;
      break;
    }
    case 0xDB: video.plane[0].weight = value & 0x3F; break;
    case 0xDC: video.plane[1].weight = value & 0x3F; break;
    default: break;
  }
}
