// Whether a slot's image concerns the visible window: its present position, for drawing, and
// the place it was drawn last, for clearing. In the places 67-75 one kind of enemy stays hidden
// while item 2 is not held. Both only read.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr int32_t kFirstHidingPlace = 67, kLastHidingPlace = 75;
constexpr uint32_t kHiddenKind = 4;  // the enemy_definition's combat kind hidden there
constexpr uint32_t kHidingItem = 2;
// The window in blocks: the image reaches 9 left of the foot point, 10 right and 14 up.
constexpr int32_t kLeftReach = 9, kRightReach = 10, kHeight = 14;
constexpr int32_t kLeftMargin = 8, kWindowWidth = 104, kWindowHeight = 60;
constexpr int32_t kImageWidth = 18;
}  // namespace

// check_if_on_screen(slot): D0 the slot's index (its low word), D1 the value compared, A0 the
// position_record.
ROUTINE(check_if_on_screen, 0x112966, 0x112A58) {
  BEGIN(check_if_on_screen)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(0) & 0xFFFF;
    if (slot_active.at(cpu.d[0]).get() == 0) GOTO(0x1129C8);
    COUNT(3);
    if (int32_t(place_number.get()) < kFirstHidingPlace || int32_t(place_number.get()) > kLastHidingPlace)
      GOTO(0x1129C8);
    COUNT(2);
    if (item_quantities.at(kHidingItem).get() != 0) GOTO(0x1129C8);
    COUNT(6);
    if (Record{enemy_definition_base.get() + (cpu.d[0] - 1) * enemy_definition::size}.get(
            enemy_definition::combat_kind) != kHiddenKind)
      GOTO(0x1129C8);
    COUNT(2);
    set_d0(0);
    GOTO(0x112A52);
  LABEL(0x1129C8)
    // All four tests signed; the first that fails answers 0.
    COUNT(7);
    cpu.a[0] = position_records.at(cpu.d[0]).get();
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(position_record::x) - kLeftReach);
    if (int32_t(cpu.d[1]) < int32_t(scroll_x.get()) - kLeftMargin) GOTO(0x112A50);
    COUNT(6);
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(position_record::x) + kRightReach);
    if (int32_t(scroll_x.get()) + kWindowWidth <= int32_t(cpu.d[1])) GOTO(0x112A50);
    COUNT(6);
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(position_record::y) - kHeight);
    if (int32_t(cpu.d[1]) < int32_t(scroll_y.get())) GOTO(0x112A50);
    COUNT(6);
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(position_record::y));
    if (int32_t(scroll_y.get()) + kWindowHeight <= int32_t(cpu.d[1])) GOTO(0x112A50);
    COUNT(2);
    set_d0(1);
    GOTO(0x112A52);
  LABEL(0x112A50)
    COUNT(1);
    set_d0(0);
  LABEL(0x112A52)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_if_on_screen, 0x1129C8, 0x112A50, 0x112A52);

// check_if_was_on_screen(slot): D0 the slot's index, D1 the value compared.
ROUTINE(check_if_was_on_screen, 0x112A58, 0x112AD6) {
  BEGIN(check_if_was_on_screen)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(0) & 0xFFFF;
    cpu.d[1] = slot_previous_x.at(cpu.d[0]).get();
    if (int32_t(cpu.d[1]) < -kLeftMargin) GOTO(0x112ACC);
    COUNT(3);
    if (int32_t(cpu.d[1]) + kImageWidth >= kWindowWidth) GOTO(0x112ACC);
    COUNT(3);
    cpu.d[1] = slot_previous_y.at(cpu.d[0]).get();
    if (int32_t(cpu.d[1]) < 0) GOTO(0x112ACC);
    COUNT(3);
    if (int32_t(cpu.d[1]) + kHeight >= kWindowHeight) GOTO(0x112ACC);
    COUNT(2);
    set_d0(1);
    GOTO(0x112ACE);
  LABEL(0x112ACC)
    COUNT(1);
    set_d0(0);
  LABEL(0x112ACE)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_if_was_on_screen, 0x112ACC, 0x112ACE);
