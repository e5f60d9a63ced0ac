// The sprite slots emptied for a play, and the game's random numbers: a seed from the time of
// day, then a 16-bit linear congruential step per number.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSlots = 21;
constexpr uint32_t kRandomFactor = 415821;
// init_random's frame: the four results of F$Time.
constexpr int32_t kTime = -4, kDate = -8, kDay = -10, kTick = -14;
}  // namespace

// init_sprites(): D0 the slot.
ROUTINE(init_sprites, 0x10B808, 0x10B892) {
  BEGIN(init_sprites)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x10B80A)
    COUNT(2);
    if (int32_t(cpu.d[0]) >= int32_t(kSlots)) RTS();
    // removed_flash keeps what its owners put there.
    COUNT(10);
    slot_active.at(cpu.d[0]).set(0);
    slot_drawn.at(cpu.d[0]).set(0);
    slot_sleeping.at(cpu.d[0]).set(0);
    slot_x.at(cpu.d[0]).set(0);
    slot_previous_x.at(cpu.d[0]).set(0);
    slot_y.at(cpu.d[0]).set(0);
    slot_previous_y.at(cpu.d[0]).set(0);
    removed_noflash.at(cpu.d[0]).set(0);
    cpu.d[0] += 1;
    BACK_EDGE(0x10B80A);
  END
}
REGISTER_ROUTINE(init_sprites, 0x10B80A);

// init_random(): the frame holds F$Time's time, date, day and tick.
ROUTINE(init_random, 0x10BF94, 0x10BFEC) {
  BEGIN(init_random)
    COUNT(8);
    link(6, kTick);
    local(kTime).set(0);  // a failed F$Time stores nothing: midnight, seed 421
    push_args({0, frame_address(kTime), frame_address(kDate), frame_address(kDay), frame_address(kTick)});
    CALL_ADDR(os9_time_start, 0x10BFBA)
    // The time 0x00hhmmss with its last three decimal digits made 421.
    COUNT(4);
    cpu.a[7] += 20;
    cpu.d[0] = local(kTime).get();
    cpu.d[1] = 1000;
    CALL_ADDR(sdiv32_start, 0x10BFC8)
    COUNT(2);
    cpu.d[1] = 1000;
    CALL_ADDR(mul32_start, 0x10BFD2)
    COUNT(4);
    cpu.d[0] += 421;
    random_seed.set(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_random, 0x10BFBA, 0x10BFC8, 0x10BFD2);

// randomize(): D0 and D1 the product's operands.
ROUTINE(randomize, 0x10BFEC, 0x10C02A) {
  BEGIN(randomize)
    COUNT(3);
    cpu.d[0] = random_seed.get();
    cpu.d[1] = kRandomFactor;
    CALL_ADDR(mul32_start, 0x10BFFC)
    COUNT(5);
    cpu.d[0] = (cpu.d[0] + 1) & 0xFFFF;
    random_seed.set(cpu.d[0]);
    set_d0(cpu.d[0] >> 2);
    RTS();
  END
}
REGISTER_ROUTINE(randomize, 0x10BFFC);
