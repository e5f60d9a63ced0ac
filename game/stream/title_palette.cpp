// The title's two helpers: a 128-colour palette made into load-colour instructions for a
// plane's field control table, and the skip test on the pointer buttons.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// Load colour i (0-63) of the bank in force with the RGB triple at rgb.
uint32_t load_colour(uint32_t i, uint32_t rgb) {
  return (0x80u + i) << 24 | uint32_t(read8(rgb)) << 16 | uint32_t(read8(rgb + 1)) << 8 |
         read8(rgb + 2);
}
// clut_record: +4 colours 0-63 for FCT entries 13-76, +264 colours 64-127 for 78-141; the
// longs at +0 and +260 (FCT entries 12 and 77) are left alone.
constexpr uint32_t kLowBlock = 4, kHighBlock = 264;
constexpr uint32_t kLowEntry = 13, kHighEntry = 78, kBlockColours = 64;
// dc_write_fct_block(video_path, fct, first, 64, buffer); 20 bytes.
void push_fct_block(uint32_t fct, uint32_t first, uint32_t buffer) {
  push_args({video_path.get(), fct, first, kBlockColours, buffer});
}
constexpr uint32_t kButtons = 3;  // the two pointer buttons
}  // namespace

// install_palette(fct, palette, record): D7 the colour index, A3 the palette, A4 the record.
ROUTINE(install_palette, 0x11656E, 0x1166BE) {
  BEGIN(install_palette)
    COUNT(5);
    movem_push(kD7A3A4);
    cpu.a[3] = movem_arg(1, kD7A3A4);
    cpu.a[4] = movem_arg(2, kD7A3A4);
    cpu.d[7] = 0;
  LABEL(0x116582)
    COUNT(16);
    write32(cpu.a[4] + kLowBlock + 4 * cpu.d[7], load_colour(cpu.d[7], cpu.a[3] + 3 * cpu.d[7]));
    write32(cpu.a[4] + kHighBlock + 4 * cpu.d[7],
            load_colour(cpu.d[7], cpu.a[3] + 3 * kBlockColours + 3 * cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] < kBlockColours) BACK_EDGE(0x116582);
    COUNT(7);
    {
      const uint32_t fct = movem_arg(0, kD7A3A4);
      push_fct_block(fct, kLowEntry, cpu.a[4] + kLowBlock);
    }
    CALL_ADDR(dc_write_fct_block_start, 0x116660)
    COUNT(7);
    cpu.a[7] += 20;
    {
      const uint32_t fct = movem_arg(0, kD7A3A4);
      push_fct_block(fct, kHighEntry, cpu.a[4] + kHighBlock);
    }
    CALL_ADDR(dc_write_fct_block_start, 0x1166A2)
    // The second write's result is the routine's.
    COUNT(3);
    cpu.a[7] += 20;
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(install_palette, 0x116582, 0x116660, 0x1166A2);

namespace {
constexpr int32_t kButtonsLocal = -4, kXLocal = -8, kYLocal = -12;
// pt_status(video_path, &buttons, &x, &y); 16 bytes.
void push_pointer_read() {
  push_args({video_path.get(), frame_address(kButtonsLocal), frame_address(kXLocal),
             frame_address(kYLocal)});
}
uint32_t buttons() { return local(kButtonsLocal).get(); }
}  // namespace

// check_buttons(): the frame holds the buttons, x and y that pt_status returns.
ROUTINE(check_buttons, 0x1166BE, 0x116732) {
  BEGIN(check_buttons)
    COUNT(7);
    link(6, kYLocal);
    local(kButtonsLocal).set(0);  // a failed first read counts as no press
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x1166DE)
    COUNT(3);
    cpu.a[7] += 16;
    if ((buttons() & kButtons) != 0) GOTO(0x1166EC);
    COUNT(3);
    set_d0(0);
    unlk(6);
    RTS();
  LABEL(0x1166EC)
    COUNT(2);
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x1166F6)
    COUNT(1);
    cpu.a[7] += 4;
  // Wait for the release.
  LABEL(0x1166F8)
    COUNT(3);
    if ((buttons() & kButtons) == 0) GOTO(0x116718);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x116712)
    COUNT(2);
    cpu.a[7] += 16;
    BACK_EDGE(0x1166F8);
  LABEL(0x116718)
    COUNT(2);
    push_long(255);
    CALL_ADDR(attenuation_start, 0x116722)
    COUNT(4);
    cpu.a[7] += 4;
    set_d0(1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_buttons, 0x1166DE, 0x1166EC, 0x1166F6, 0x1166F8, 0x116712, 0x116718,
                 0x116722);
