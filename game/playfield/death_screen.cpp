// The death screen: a box on plane A with the hero, a line of text and a number that counts
// the frames of the playfield's frame alarm down from 88 in whole 16-frame steps. A press of
// one button (not both) stops the count, the hero plays his continue animation, and the
// screen ends with 23; a count that runs out ends it with 22. It draws on the page out of view
// and flips pages every frame, as the playfield loop does.

#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kStartCount = 88;
constexpr uint32_t kRanOut = 22, kContinued = 23;
constexpr uint32_t kDyingAction = 0, kContinueAction = 6;
constexpr uint32_t kPageBytes = 99840, kPageStart = 32, kLineBytes = 416;
constexpr uint32_t kFrameSteps = 16;  // frames of the alarm in a second
constexpr uint32_t kBackground = 1, kEdge = 3;
constexpr uint32_t kHeroColumn = 49, kHeroLine = 22;  // in blocks of 4
constexpr uint32_t kTextX = 104, kNumberX = 254, kTextY = 104;
constexpr uint32_t kNumberDigits = 2;

Record hero() { return hero_sprite_record.at(0); }
// The number of the image at `counter` in the sequence of the hero's current action, and the
// image itself.
uint32_t hero_image_number(uint32_t counter) {
  const uint32_t sequence = hero_action_table.at(slot_action_index.at(0).get()).get(action_record::image_sequence);
  return read16(sequence + 2 * counter);
}
uint32_t hero_image(uint32_t counter) { return read32(image_pointer_tables.get() + 4 * hero_image_number(counter)); }
}  // namespace

// init_death(): no registers kept; the result is death_loop's.
ROUTINE(init_death, 0x10928A, 0x1093A4) {
  BEGIN(init_death)
    COUNT(4);
    cpu.d[0] = 1 - plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x10929A)
    COUNT(5);
    death_back_page.set(cpu.d[0] + kPageStart);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x1092AE)
    // The hero stops whatever his motion was doing and takes the dying action.
    COUNT(11);
    death_front_page.set(cpu.d[0] + kPageStart);
    hero().set(sprite_record::image_changed, 0);
    hero().set(sprite_record::jumping_up, 0);
    hero().set(sprite_record::jumping_down, 0);
    hero().set(sprite_record::crouching, 0);
    hero().set(sprite_record::climb_a, 0);
    hero().set(sprite_record::climb_b, 0);
    hero().set(sprite_record::thrusting, 0);
    hero().set(sprite_record::riding, 0);
    push_long(kDyingAction);
    CALL_ADDR(go_find_hero_action_start, 0x1092DA)
    COUNT(12);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    slot_image_pointer.at(0).set(hero_image(0));
    death_countdown.set(kStartCount);
    push_long(plane_a_memory.get() + death_back_page.get());
    CALL_ADDR(clear_wide_buffer_start, 0x10930A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(death_back_page.get());
    CALL(draw_initial_death_screen, 0x109316)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(flip_A_start, 0x10931E)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x109322)
    COUNT(1);
    CALL(death_loop_bottom, 0x109326)
    // The other page gets the screen as well.
    COUNT(4);
    cpu.d[0] = 1 - plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x109336)
    COUNT(5);
    death_back_page.set(cpu.d[0] + kPageStart);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x10934A)
    COUNT(4);
    death_front_page.set(cpu.d[0] + kPageStart);
    push_long(plane_a_memory.get() + death_back_page.get());
    CALL_ADDR(clear_wide_buffer_start, 0x10935A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(death_back_page.get());
    CALL(draw_initial_death_screen, 0x109366)
    COUNT(3);
    cpu.a[7] += 4;
    death_continue.set(0);
    death_pose_done.set(0);
    CALL(death_loop, 0x109372)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(init_death, 0x10929A, 0x1092AE, 0x1092DA, 0x10930A, 0x109316, 0x10931E, 0x109322,
                 0x109326, 0x109336, 0x10934A, 0x10935A, 0x109366, 0x109372);

namespace {
constexpr int32_t kSoundPlayed = -4;  // the continue's sound, once
}  // namespace

// death_loop(): no registers kept; the frame holds the sound flag.
ROUTINE(death_loop, 0x1093A4, 0x109484) {
  BEGIN(death_loop)
    COUNT(2);
    link(6, -4);
    local(kSoundPlayed).set(0);
  LABEL(0x1093AA)
    COUNT(2);
    if (tested(frame_flag.get()) == 0) BACK_EDGE(0x1093AA);
    COUNT(3);
    frame_flag.set(0);
    push_long(stick_record.address());
    CALL_ADDR(check_stick_start, 0x1093BA)
    // One button continues; both together do not.
    COUNT(5);
    cpu.a[7] += 4;
    if (input_buttons.get() != 1 && input_buttons.get() != 2) GOTO(0x1093DE);
    COUNT(1);
    CALL(start_continue, 0x1093CC)
    COUNT(2);
    if (tested(local(kSoundPlayed).get()) != 0) GOTO(0x1093DE);
    COUNT(2);
    push_long(0);
    CALL_ADDR(play_sound_start, 0x1093D8)
    COUNT(2);
    cpu.a[7] += 4;
    local(kSoundPlayed).set(1);
  LABEL(0x1093DE)
    COUNT(2);
    if (death_continue.get() != 0) GOTO(0x1093F6);
    COUNT(3);
    death_countdown.set(death_countdown.get() - 1);
    if (int32_t(death_countdown.get()) > 0) GOTO(0x1093F6);
    COUNT(3);
    set_d0(kRanOut);
    unlk(6);
    RTS();
  LABEL(0x1093F6)
    COUNT(2);
    if (death_continue.get() == 0) GOTO(0x109402);
    COUNT(1);
    CALL(update_death_pose, 0x109400)
  LABEL(0x109402)
    COUNT(4);
    cpu.d[0] = 1 - plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x10940E)
    COUNT(5);
    death_back_page.set(cpu.d[0] + kPageStart);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x10941E)
    COUNT(3);
    death_front_page.set(cpu.d[0] + kPageStart);
    push_long(death_back_page.get());
    CALL(draw_death_number, 0x109428)
    COUNT(6);
    cpu.a[7] += 4;
    push_args({plane_a_memory.get() + death_back_page.get(), 0, kLineBytes});
    CALL_ADDR(draw_slot_image_start, 0x10943A)
    COUNT(2);
    cpu.a[7] += 12;
    CALL_ADDR(flip_A_start, 0x109440)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x109444)
    COUNT(2);
    if (death_pose_done.get() == 0) GOTO(0x109454);
    COUNT(3);
    set_d0(kContinued);
    unlk(6);
    RTS();
  LABEL(0x109454)
    COUNT(1);
    CALL(death_loop_bottom, 0x109458)
    COUNT(1);
    BACK_EDGE(0x1093AA);
  END
}
REGISTER_ROUTINE(death_loop, 0x1093AA, 0x1093BA, 0x1093CC, 0x1093D8, 0x1093DE, 0x1093F6, 0x109400,
                 0x109402, 0x10940E, 0x10941E, 0x109428, 0x10943A, 0x109440, 0x109444, 0x109454,
                 0x109458);

// start_continue(): no registers kept. The continue runs as a sword thrust.
ROUTINE(start_continue, 0x109484, 0x1094C8) {
  BEGIN(start_continue)
    COUNT(2);
    if (death_continue.get() == 0) GOTO(0x109492);
    COUNT(1);
    RTS();
  LABEL(0x109492)
    COUNT(6);
    death_continue.set(1);
    hero().set(sprite_record::image_changed, 0);
    hero().set(sprite_record::thrusting, 1);
    hero().set(sprite_record::lunge, 0);
    push_long(kContinueAction);
    CALL_ADDR(go_find_hero_action_start, 0x1094B0)
    COUNT(3);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    RTS();
  END
}
REGISTER_ROUTINE(start_continue, 0x109492, 0x1094B0);

// update_death_pose(): no registers kept. One image of the continue animation per frame.
ROUTINE(update_death_pose, 0x1094C8, 0x109550) {
  BEGIN(update_death_pose)
    COUNT(2);
    if (hero().get(sprite_record::image_changed) != 0) {
      COUNT(1);
      slot_frame_counter.at(0).set(slot_frame_counter.at(0).get() + 1);
    }
    COUNT(4);
    hero().set(sprite_record::image_changed, 1);
    if (hero().get(sprite_record::thrusting) != 0 &&
        hero_image_number(slot_frame_counter.at(0).get()) == image_sequence::end) {
      COUNT(12);
      slot_frame_counter.at(0).set(0);
      death_pose_done.set(1);
    }
    COUNT(12);
    slot_image_pointer.at(0).set(hero_image(slot_frame_counter.at(0).get()));
    RTS();
  END
}
REGISTER_ROUTINE(update_death_pose);

// death_loop_bottom(): no registers kept. Readies the page just gone out of view.
ROUTINE(death_loop_bottom, 0x109550, 0x1095A8) {
  BEGIN(death_loop_bottom)
    COUNT(8);
    push_args({200, 88, 264, 144, plane_a_memory.get() + death_front_page.get(), kBackground});
    CALL(draw_filled_rect, 0x109578)
    COUNT(6);
    cpu.a[7] += 24;
    slot_previous_y.at(0).set(slot_y.at(0).get());
    slot_previous_x.at(0).set(slot_x.at(0).get());
    push_long(death_front_page.get());
    CALL(erase_death_number, 0x109596)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(death_loop_bottom, 0x109578, 0x109596);

namespace {
constexpr uint16_t kRectRegs = regs_d(5, 7) | regs_a(3, 3);
int32_t rect_arg(int n) { return int32_t(movem_arg(n, kRectRegs)); }
}  // namespace

// draw_filled_rect(x1, y1, x2, y2, buffer, colour): D7 the line, D6 the column, D5 the colour
// in all four bytes, A3 where the next long goes.
ROUTINE(draw_filled_rect, 0x1095A8, 0x109650) {
  BEGIN(draw_filled_rect)
    COUNT(14);
    movem_push(kRectRegs);
    cpu.d[5] = movem_arg(5, kRectRegs) & 0xFF;
    cpu.d[5] |= cpu.d[5] << 8;
    cpu.d[5] |= cpu.d[5] << 16;
    cpu.a[3] = movem_arg(4, kRectRegs) + uint32_t(int16_t(rect_arg(1)) * int32_t(kLineBytes)) + uint32_t(rect_arg(0));
    cpu.d[7] = uint32_t(rect_arg(1));
  LABEL(0x1095E4)
    COUNT(2);
    if (int32_t(cpu.d[7]) > rect_arg(3)) GOTO(0x109634);
    COUNT(1);
    cpu.d[6] = uint32_t(rect_arg(0));
  LABEL(0x1095F2)
    COUNT(2);
    if (int32_t(cpu.d[6]) > rect_arg(2)) GOTO(0x109608);
    COUNT(3);
    write32(cpu.a[3], cpu.d[5]);
    cpu.a[3] += 4;
    cpu.d[6] += 4;
    BACK_EDGE(0x1095F2);
  LABEL(0x109608)
    // On to the next line's start, which holds when x2 - x1 is a multiple of 4.
    COUNT(5);
    cpu.d[0] = uint32_t(int32_t(kLineBytes) - rect_arg(2) + rect_arg(0));
    cpu.d[1] = 4;
    CALL_ADDR(sdiv32_start, 0x10961E)
    COUNT(5);
    cpu.a[3] += 4 * cpu.d[0] - 4;
    cpu.d[7] += 1;
    BACK_EDGE(0x1095E4);
  LABEL(0x109634)
    COUNT(2);
    movem_pop(kRectRegs);
    RTS();
  END
}
REGISTER_ROUTINE(draw_filled_rect, 0x1095E4, 0x1095F2, 0x109608, 0x10961E, 0x109634);

// draw_initial_death_screen(page): D7 the page's address.
ROUTINE(draw_initial_death_screen, 0x109650, 0x1096E6) {
  BEGIN(draw_initial_death_screen)
    COUNT(10);
    movem_push(kD7);
    cpu.d[7] = plane_a_memory.get() + movem_arg(0, kD7);
    push_args({cpu.d[7], 96, 80, 288, 148, kBackground, kEdge});
    CALL_ADDR(draw_outlined_box_start, 0x10967C)
    COUNT(8);
    cpu.a[7] += 28;
    slot_x.at(0).set(kHeroColumn);
    slot_previous_x.at(0).set(kHeroColumn);
    slot_y.at(0).set(kHeroLine);
    slot_previous_y.at(0).set(kHeroLine);
    push_args({cpu.d[7], 0, kLineBytes});
    CALL_ADDR(draw_slot_image_start, 0x1096A0)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({kTextX, kTextY, death_text.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x1096BA)
    COUNT(3);
    cpu.a[7] += 16;
    push_long(movem_arg(0, kD7));
    CALL(draw_death_number, 0x1096C8)
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(draw_initial_death_screen, 0x10967C, 0x1096A0, 0x1096BA, 0x1096C8);

namespace {
constexpr int32_t kNumberText = -4;  // two characters and the end
}  // namespace

// draw_death_number(page): the frame holds the text.
ROUTINE(draw_death_number, 0x1096E6, 0x109754) {
  BEGIN(draw_death_number)
    COUNT(4);
    link(6, kNumberText);
    cpu.d[0] = death_countdown.get();
    cpu.d[1] = kFrameSteps;
    CALL_ADDR(sdiv32_start, 0x1096F6)
    COUNT(4);
    push_args({frame_address(kNumberText), kNumberDigits, cpu.d[0]});
    CALL_ADDR(my_sprintf_start, 0x109706)
    // The colour runs 8 down to 1 within each second.
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[0] = death_countdown.get();
    cpu.d[1] = kFrameSteps;
    CALL_ADDR(smod32_start, 0x109712)
    COUNT(1);
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x109716)
    COUNT(8);
    cpu.d[0] += 1;
    push_args({kNumberX, kTextY, frame_address(kNumberText), plane_a_memory.get() + frame_arg(0), cpu.d[0]});
    CALL_ADDR(color_font_draw_start, 0x109736)
    COUNT(3);
    cpu.a[7] += 20;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_death_number, 0x1096F6, 0x109706, 0x109712, 0x109716, 0x109736);

// erase_death_number(page): clears where the number goes, up to column 282: the area's width
// is then a multiple of 4 (so the rectangle's lines do not drift) and it stays inside the
// box's inner edge at column 286.
ROUTINE(erase_death_number, 0x109754, 0x109794) {
  BEGIN(erase_death_number)
    COUNT(8);
    push_args({kNumberX, kTextY, 282, 131, plane_a_memory.get() + entry_arg(0), kBackground});
    CALL(draw_filled_rect, 0x109782)
    COUNT(2);
    cpu.a[7] += 24;
    RTS();
  END
}
REGISTER_ROUTINE(erase_death_number, 0x109782);
