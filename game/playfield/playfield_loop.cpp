// The playfield loop: one play of a place's playfield. The set-up brings the hero, the
// enemies, the tools and the first picture up and starts the frame alarm; then one frame of
// play runs per frame signal, drawing into the hidden plane-A page, flipping it into view and
// erasing the other page for the next frame, until the hero leaves, dies, the game is won or
// the play is stopped.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"
#include "game/playfield/playfield_loop_steps.h"

using namespace pf_loop;

namespace {
// Layer counters, the death count and the scene delay sit in unsigned cells but are compared as
// signed. Read through this, 0xFFFFFFFF is -1, so a layer loop testing for at least 1 still stops
// if its counter passes below zero.
int32_t sl(uint32_t v) { return int32_t(v); }
Record hero_motion() { return hero_motion_record.at(0); }
Record hero_sprite() { return hero_sprite_record.at(0); }
uint32_t hero_x() { return uint32_t(hero_position_record.at(0).get(position_record::x)); }
uint32_t hero_y() { return uint32_t(hero_position_record.at(0).get(position_record::y)); }
// get_sprite_block(x, y, &hero_motion_record); 12 bytes.
void push_hero_probe(uint32_t y) {
  // The callers drop these 12 bytes themselves. The call refills hero_motion_record, so whatever a
  // caller reads there afterwards describes the height it passed and not necessarily the hero's
  // own.
  push_args({hero_x(), y, hero_motion_record.address()});
}
// old_get_sprite_block(x, y) for the block above the hero; 8 bytes.
void push_block_above() {
  // Arguments are pushed last first, so y goes before x and x ends up on top of the stack as the
  // first argument.
  push_long(hero_y() - 1);
  push_long(hero_x());
}
// This is asked twice in a frame, right after the probe at the hero's own position. The block_82
// half is only as fresh as that probe; the hero_killed half is a flag that holds until the death
// branch or a new set-up clears it.
bool hero_dies() { return hero_motion().get(motion_record::block_82) != 0 || hero_killed.get() != 0; }
// The subscreen opens only where the hero stands on nothing that moves or hurts it.
bool hero_on_plain_ground() {
  const Record m = hero_motion();
  return m.get(motion_record::block_37) == 0 && m.get(motion_record::block_86) == 0 &&
         m.get(motion_record::block_82) == 0 && m.get(motion_record::block_other) == 0;
}
// The page the frame draws into, and the one on show that the frame erases.
uint32_t back_address() { return plane_a_memory.get() + back_page().get(); }
// Both helpers add a page offset from the stack frame to plane_a_memory and give a full memory
// address. Callees such as draw_tools and draw_life_hearts take the bare offset instead, so the
// two forms must not be swapped.
uint32_t front_address() { return plane_a_memory.get() + front_page().get(); }
// The first image of the hero's current action, as the image pointer tables hold it.
uint32_t hero_first_image() {
  // The sequence is a list of signed 16-bit image numbers indexed by the slot's frame counter, and
  // the pointer table has 4-byte entries. With the counter at 3, the word at sequence + 6 is read;
  // if that word is 10, the result is the pointer at table + 40. The counter must be set before
  // this is called.
  const uint32_t sequence =
      hero_action_table.at(slot_action_index.at(0).get()).get(action_record::image_sequence);
  const uint32_t image = sext16(read16(sequence + 2 * slot_frame_counter.at(0).get()));
  return read32(image_pointer_tables.get() + 4 * image);
}
}  // namespace

// drop_sprite(music, with_enemies, start_x, start_y, resumed, -): D7 the pass, D6 the slot, D5
// a block code or result kept over a call; the frame's flags and page offsets below A6.
ROUTINE(drop_sprite, 0x1098AE, 0x10A6AE) {
  BEGIN(drop_sprite)
    // ---- set-up -------------------------------------------------------------------------
    COUNT(9);
    // The stack frame opened here holds the flags and page offsets used all through the play.
    // Every exit ends at 0x10A5C8, where this link and the register save are undone in reverse
    // order.
    link(6, kFrameSize);
    movem_push(kSaved);
    // This stays 0 for the whole first frame and is set at its end. Until then the stick is not
    // read, hero and enemies do not move, and neither the subscreen nor a weapon can start.
    first_frame_done().set(0);
    // back_on_playfield must run once in the set-up. An opening scene calls it early and clears
    // this flag; without a scene, or on a resumed play, the flag is still 1 when the first picture
    // is done and the call happens there.
    needs_redraw().set(1);
    scrolled().set(0);
    protection_flag.set(0);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x1098D6)
    COUNT(2);
    // The caller removes the arguments, 4 bytes for each long pushed, here and after the other
    // calls that take theirs on the stack. A changed argument list needs its matching addition
    // changed too.
    cpu.a[7] += 4;
    CALL_ADDR(init_sprites_start, 0x1098E0)
    COUNT(3);
    push_long(frame_arg(kStartY));
    push_long(frame_arg(kStartX));
    CALL_ADDR(init_tovi_start, 0x1098EE)
    COUNT(5);
    cpu.a[7] += 8;
    // Only the low byte of the call's result is kept as the hero's action number, so 0x00000102
    // would become 2.
    slot_action_index.at(0).set(cpu.d[0] & 0xFF);
    slot_frame_counter.at(0).set(0);
    if (frame_arg(kWithEnemies) != 0) {
      COUNT(1);
      CALL_ADDR(init_enemies_start, 0x109908);
    }
    // Plane A shows its first page.
    COUNT(6);
    line_tables::push_head_join(lct_a_4.get(), lct_a0.get());
    CALL_ADDR(dc_lct_to_lct_start, 0x109922)
    COUNT(5);
    cpu.a[7] += 20;
    plane_a_selector.set(0);
    // The back page is the one the selector does not name. With selector 0, 1 - 0 gives 1, so the
    // back page lies at kFirstPage + kPageBytes and the front page at kFirstPage. mul32 takes its
    // factors in D0 and D1 and leaves the product in D0.
    cpu.d[0] = 1 - plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x109938)
    COUNT(4);
    back_page().set(cpu.d[0] + kFirstPage);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x10994A)
    COUNT(3);
    front_page().set(cpu.d[0] + kFirstPage);
    push_long(place_number.get());
    CALL_ADDR(init_environment_projectiles_start, 0x109958)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(place_number.get());
    CALL_ADDR(create_playfield_tools_start, 0x109966)
    COUNT(3);
    cpu.a[7] += 4;
    // A resumed play skips the opening scene and both changes to dark_room, and joins the new play
    // at the drawing of the tools.
    if (resumed_byte().get() != 0) {
      COUNT(1);
      CALL_ADDR(wait_for_line_event_start, 0x109978)
      COUNT(1);
      GOTO(0x1099DA);
    }
    // A new play: the place's opening scene, if it has one, comes before the first picture.
    COUNT(2);
    // The darkness is switched off for the length of the opening scene and back on below, whether
    // or not a scene was actually queued.
    if (place_number.get() == kDarkPlace) {
      COUNT(1);
      dark_room.set(0);
    }
    COUNT(2);
    push_long(place_number.get());
    CALL_ADDR(start_boss_first_anim_start, 0x109992)
    COUNT(3);
    cpu.a[7] += 4;
    // A negative current_anim means that no scene is queued, which is why 0xFFFFFFFF is stored
    // once the scene has played.
    if (current_anim.get() >= 0) {
      COUNT(2);
      push_long(back_page().get());
      CALL_ADDR(back_on_playfield_start, 0x1099A8)
      COUNT(3);
      cpu.a[7] += 4;
      push_long(uint32_t(current_anim.get()));
      CALL_ADDR(play_animation_start, 0x1099B6)
      COUNT(5);
      cpu.a[7] += 4;
      // Any attack or request left from before the scene is dropped, so that it cannot carry on
      // into the first frame.
      attack_power.at(0).set(0);
      action_request.set(0);
      current_anim.set(0xFFFFFFFF);
      needs_redraw().set(0);
    }
    COUNT(2);
    if (place_number.get() == kDarkPlace) {
      COUNT(1);
      dark_room.set(1);
    }
  LABEL(0x1099DA)
    COUNT(2);
    push_long(kFirstPage);
    CALL_ADDR(draw_tools_start, 0x1099E4)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(frame_arg(kMusic));
    CALL_ADDR(start_music_start, 0x1099F2)
    COUNT(2);
    cpu.a[7] += 4;
    // The first picture's sprites, into the first page: layers 5 to 1, the hero alone on
    // layer 3, every slot that is in play at all.
    cpu.d[7] = 5;
  LABEL(0x1099FC)
    COUNT(2);
    // Layer 3 never reaches the slot loop, so a slot given layer 3 would not be drawn. The frame
    // loop below keeps to the same rule.
    if (cpu.d[7] == 3) {
      COUNT(4);
      push_hero_image_args(plane_a_memory.get() + kFirstPage);
      CALL_ADDR(draw_slot_image_start, 0x109A16)
      COUNT(2);
      cpu.a[7] += 12;
      GOTO(0x109AB6);
    }
    COUNT(1);
    cpu.d[6] = 1;
  LABEL(0x109A24)
    COUNT(6);
    // Here a slot counts as in play with any non-zero value, while the frame loop draws the normal
    // image only for the value 1.
    if (layer_of(cpu.d[6]) == cpu.d[7] && slot_active.at(cpu.d[6]).get() != 0) {
      COUNT(2);
      push_long(cpu.d[6]);
      CALL_ADDR(check_if_on_screen_start, 0x109A48)
      COUNT(2);
      cpu.a[7] += 4;
      if (tested(cpu.d[0]) != 0) {
        COUNT(12);
        push_slot_image_args(cpu.d[6], plane_a_memory.get() + kFirstPage);
        // The slot's image pointer is itself the routine that draws the image, so it has to point
        // at a valid one before an active slot is drawn.
        CALL_PTR(slot_image_pointer.at(cpu.d[6]).get(), 0x109A86)
        COUNT(9);
        cpu.a[7] += 16;
        // Marking the slot tells the erase step at the end of a frame that there is something of
        // this slot to take off.
        mark_drawn(cpu.d[6]);
      }
    }
    COUNT(2);
    cpu.d[6] += 1;
    if (cpu.d[6] <= kSlots) BACK_EDGE(0x109A24);
  LABEL(0x109AB6)
    COUNT(2);
    cpu.d[7] -= 1;
    if (sl(cpu.d[7]) >= 1) BACK_EDGE(0x1099FC);
    COUNT(2);
    // The hearts go into both pages, so they are there whichever page is shown first.
    push_long(back_page().get());
    CALL_ADDR(draw_life_hearts_start, 0x109AC8)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(front_page().get());
    CALL_ADDR(draw_life_hearts_start, 0x109AD6)
    COUNT(2);
    cpu.a[7] += 4;
    if (needs_redraw().get() != 0) {
      COUNT(2);
      push_long(back_page().get());
      CALL_ADDR(back_on_playfield_start, 0x109AE8)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x109AF2)
    COUNT(6);
    rest_count.set(0);
    stick_record.at(0).set(stick_record_fields::release_count, 0);
    hero_sprite().set(sprite_record::jumping_up, 0);
    bg_cycling_on.set(1);
    sprite_cycling_on.set(1);
    if (bg_cycling_on.get() != 0) {
      COUNT(4);
      // Each counter starts at its full delay, so the first colour step comes after a whole
      // interval.
      for (uint32_t i = 0; i < uint32_t(bg_cycle_delay.count); ++i) bg_cycle_counter.at(i).set(bg_cycle_delay.at(i).get());
      CALL_ADDR(read_bg_cycle_colors_start, 0x109B1E);
    }
    COUNT(1);
    if (sprite_cycling_on.get() != 0) {
      COUNT(1);
      CALL_ADDR(read_sprite_cycle_colors2_start, 0x109B28);
    }
    COUNT(3);
    hero_prev_screen_x.set(uint32_t(hero_position_record.at(0).get(position_record::screen_x)));
    hero_prev_screen_y.set(uint32_t(hero_position_record.at(0).get(position_record::screen_y)));
    CALL_ADDR(init_combat_start, 0x109B36)
    // The frame alarm: the last play's goes first.
    COUNT(3);
    frame_flag.set(0);
    frame_counter.set(0);
    // None of the exits of this routine deletes the alarm, so its id is still here when the next
    // play starts. It must be deleted before the new id overwrites it, or the old cyclic alarm
    // would keep signalling beside the new one.
    if (frame_alarm_id.get() != kNoAlarm) {
      COUNT(2);
      push_long(frame_alarm_id.get());
      CALL_ADDR(os9_alarm_delete_start, 0x109B4C)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(3);
    push_long(kFrameInterval);
    push_long(kFrameSignal);
    CALL_ADDR(os9_alarm_cycle_start, 0x109B5E)
    COUNT(3);
    cpu.a[7] += 8;
    frame_alarm_id.set(cpu.d[0]);
    if (cpu.d[0] == kNoAlarm) {
      // No frame signal would ever come: the play stops here instead of waiting for one.
      COUNT(2);
      if (LogLevel >= 1) log_line(1, "playfield: no frame alarm (error %u), play stopped", lib_errno.get());
      CALL_ADDR(fade_out_plane_AB_start, 0x109B74)
      COUNT(1);
      // The result is set after the fade because the call may leave its own value in D0. The same
      // order holds at the other exits that fade out first.
      set_d0(kStopped);
      GOTO(0x10A5C8);
    }
    COUNT(8);
    // From here to the loop, the input state and the timers start from zero, so a button press, a
    // stop request or a countdown from an earlier play does not reach the first frame.
    button_hold_count.set(0);
    action_request.set(0);
    glove_countdown.set(0);
    push_pointer_status();
    CALL_ADDR(pt_status_start, 0x109B9C)
    COUNT(14);
    cpu.a[7] += 16;
    halve_pointer();
    input_buttons.set(0);
    hero_killed.set(0);
    anim_delay.set(0);
    playfield_stop_flag.set(0);
    bomb_active.set(0);
    bread_timer.set(0);

    // ---- one frame per frame signal ---------------------------------------------------------
  LABEL(0x109BDA)
    COUNT(2);
    // The loop spins until the frame signal has raised the flag. The flag is cleared at once on
    // the way in, so a signal that comes while a frame is still being worked on starts the next
    // one without a wait, and several such signals count as one.
    if (frame_flag.get() == 0) BACK_EDGE(0x109BDA);
    // The exit that the last frame's probes found under the hero.
    COUNT(5);
    frame_flag.set(0);
    // D5 keeps the block code over the fade, and exit_for_block turns it into the result at the
    // end. The code is read before this frame's own probe refills the hero's record. A hero who is
    // no longer active cannot take an exit.
    cpu.d[5] = Record{motion_records.at(0).get()}.get(motion_record::block_12);
    if (cpu.d[5] != 0 && slot_active.at(0).get() != 0) {
      COUNT(1);
      CALL_ADDR(fade_out_plane_AB_start, 0x109BFE)
      GOTO(0x10A5C6);
    }
    COUNT(4);
    // The death tests below depend on this probe, because block_82 must describe where the hero
    // stands now.
    push_hero_probe(hero_y());
    CALL_ADDR(get_sprite_block_start, 0x109C10)
    COUNT(6);
    cpu.a[7] += 12;
    // Death: the hero is taken off with its flash; once the flash is over the death counts.
    if (hero_dies() && slot_active.at(0).get() != 0) {
      COUNT(2);
      push_long(0);
      CALL_ADDR(kill_sprite_start, 0x109C34)
      COUNT(3);
      cpu.a[7] += 4;
      push_long(kDeathSound);
      CALL_ADDR(play_sound_start, 0x109C42)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(5);
    // removed_flash of slot 0 is stepped and finally cleared in the layer 3 drawing further down.
    // While it is non-zero this branch is passed over and the frames go on, so the flash gets its
    // full run before the play ends.
    if (hero_dies() && removed_flash.at(0).get() == 0) {
      COUNT(2);
      push_long(death_count.get());
      CALL_ADDR(check_for_animations_start, 0x109C66)
      COUNT(5);
      cpu.a[7] += 4;
      hero_killed.set(0);
      // The count goes up before the test, so the present death is included: a play that begins
      // with the count at kDeathLimit - 1 ends here without reaching init_death.
      // check_for_animations above is still given the count before this death.
      death_count.set(death_count.get() + 1);
      if (sl(death_count.get()) >= kDeathLimit) {
        COUNT(1);
        CALL_ADDR(fade_out_plane_AB_start, 0x109C80)
        COUNT(1);
        set_d0(kDied);
        GOTO(0x10A5C8);
      }
      COUNT(1);
      CALL_ADDR(init_death_start, 0x109C8A)
      COUNT(2);
      // The answer moves to D5 because the fade may overwrite D0. Any answer but kContinued ends
      // as kDied. Continuing leaves this routine too, with the hero's damage cleared and its own
      // result code for the caller.
      cpu.d[5] = cpu.d[0];
      CALL_ADDR(fade_out_plane_AB_start, 0x109C94)
      COUNT(2);
      if (cpu.d[5] != kContinued) {
        COUNT(1);
        set_d0(kDied);
        GOTO(0x10A5C8);
      }
      COUNT(2);
      damage_counters.at(0).set(0);
      CALL_ADDR(erase_riding_paths_start, 0x109CAA)
      COUNT(1);
      set_d0(kContinued);
      GOTO(0x10A5C8);
    }
    // Music, or the help's next voice-over once the last has ended.
    COUNT(2);
    if (help_active.get() == 0) {
      COUNT(2);
      if (play_ended_flag.get() != 0) {
        COUNT(1);
        CALL_ADDR(restart_music_start, 0x109CC4);
      }
    } else {
      COUNT(3);
      if (play_ended_flag.get() != 0 && help_voice_due.get() != 0) {
        COUNT(5);
        {
          // The list holds one byte per voice-over, and the stored pointer moves on before the
          // call, so each byte is used once. Nothing here checks for an end of the list;
          // help_voice_due decides whether another entry is taken.
          const uint32_t list = help_voice_list.get();
          help_voice_list.set(list + 1);
          push_long(read8(list));
        }
        CALL_ADDR(start_voice_over_start, 0x109CE8)
        COUNT(1);
        cpu.a[7] += 4;
      }
    }
    COUNT(3);
    // Once a stop is requested the stick is no longer read, and the frame runs on to the stop test
    // below.
    if (first_frame_done().get() == 1 && playfield_stop_flag.get() == 0) {
      COUNT(2);
      push_long(stick_record.address());
      CALL_ADDR(check_stick_start, 0x109D02)
      COUNT(1);
      cpu.a[7] += 4;
    }
    // The idle dimmer: a frame with the stick at rest and no button down is idle.
    COUNT(10);
    cpu.d[0] = 1;
    if (stick_record.at(0).get(stick_record_fields::direction) == 0) {
      // With the stick at rest only the two low button bits count. A value of 4 becomes 0 and the
      // frame is idle; 6 becomes 2 and is not.
      input_buttons.set(input_buttons.get() & 3);
      if (input_buttons.get() == 0) cpu.d[0] = 0;
    }
    push_args({cpu.d[0], kIdleFrames, dark_room.get() == 0 ? 1 : 0, 1, 0});
    CALL_ADDR(screen_dimmer_start, 0x109D32)
    // A button makes one request, on the frame it goes down.
    COUNT(4);
    cpu.a[7] += 20;
    cpu.d[0] = input_buttons.get();
    // The hold count separates a press from a hold. On the first frame of button 2 the count is 0,
    // so the request becomes 2 and the count 1. On the next frame the count is 1, so input_buttons
    // is cleared and the tests below see no button. The count returns to 0 only on a frame that
    // reads no button, which allows the next press.
    if ((cpu.d[0] == 1 || cpu.d[0] == 2) && slot_active.at(0).get() != 0) {
      COUNT(4);
      if (button_hold_count.get() == 0) action_request.set(cpu.d[0]);
      else input_buttons.set(0);
      button_hold_count.set(button_hold_count.get() + 1);
    } else if (cpu.d[0] == 0) {
      COUNT(1);
      button_hold_count.set(0);
    }
    COUNT(2);
    if (input_buttons.get() == 1) {
      COUNT(1);
      CALL_ADDR(init_sword_thrust_start, 0x109D68)
      COUNT(1);
      GOTO(0x109EF2);
    }
    COUNT(4);
    if (!(input_buttons.get() == 2 && first_frame_done().get() == 1 && slot_active.at(0).get() != 0)) GOTO(0x109EF2);
    // Button 2: a door above the hero, else the subscreen.
    COUNT(4);
    // This probe is one step above the hero and overwrites the motion record with what is there.
    // The plain-ground test further down therefore has to probe again at the hero's own height.
    push_hero_probe(hero_y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x109D90)
    COUNT(3);
    cpu.a[7] += 12;
    if (hero_motion().get(motion_record::block_77_94) != 0) {
      COUNT(3);
      push_block_above();
      CALL_ADDR(old_get_sprite_block_start, 0x109DAA)
      COUNT(4);
      cpu.a[7] += 8;
      // The place goes on the stack first and the block code second, so the code is the first
      // argument.
      push_long(place_number.get());
      push_long(cpu.d[0]);
      CALL_ADDR(can_open_door_start, 0x109DBC)
      COUNT(2);
      cpu.a[7] += 8;
      if (tested(cpu.d[0]) != 0) {
        COUNT(1);
        CALL_ADDR(fade_out_plane_AB_start, 0x109DCA)
        COUNT(3);
        // The code was in D0, and can_open_door and the fade have used that register since, so the
        // block is looked up again and kept in D5 as the exit code.
        push_block_above();
        CALL_ADDR(old_get_sprite_block_start, 0x109DD8)
        COUNT(2);
        cpu.a[7] += 8;
        cpu.d[5] = cpu.d[0];
        GOTO(0x10A5C6);
      }
      COUNT(3);
      // If the door does not open, the press is used up: with the request cleared, the same press
      // cannot start a weapon later in this frame, and the jump keeps the subscreen shut.
      input_buttons.set(0);
      action_request.set(0);
      GOTO(0x109EF2);
    }
    COUNT(2);
    // The subscreen needs a crouching hero as well as plain ground; otherwise button 2 stays a
    // plain weapon request.
    if (hero_sprite().get(sprite_record::crouching) == 0) GOTO(0x109EF2);
    COUNT(4);
    push_hero_probe(hero_y());
    CALL_ADDR(get_sprite_block_start, 0x109E08)
    COUNT(7);
    cpu.a[7] += 12;
    if (!hero_on_plain_ground()) GOTO(0x109EF2);
    // The subscreen gets the stick record by value, its direction cleared: 8 words pushed
    // from the highest address down.
    COUNT(14);
    stick_record.at(0).set(stick_record_fields::direction, 0);
    push_long(frame_arg(kMusic));
    // The stack grows downwards, so pushing word 7 first and word 0 last leaves the copy in the
    // same order as the record in memory.
    for (uint32_t i = 8; i-- > 0;) push_word(read16(stick_record.address() + 2 * i));
    push_long(back_address());
    push_long(front_address());
    CALL_ADDR(call_subscreen_start, 0x109E64)
    COUNT(8);
    // The 28 bytes are 4 for the music, 16 for the stick record and 8 for the two page addresses.
    cpu.a[7] += 28;
    frame_counter.set(0);
    // Buttons, direction and request are cleared and the pointer is read afresh, so that input
    // used in the subscreen does not act on the playfield.
    input_buttons.set(0);
    push_pointer_status();
    CALL_ADDR(pt_status_start, 0x109E88)
    COUNT(14);
    cpu.a[7] += 16;
    halve_pointer();
    stick_record.at(0).set(stick_record_fields::direction, 0);
    action_request.set(0);
    hero_sprite().set(sprite_record::crouching, 0);
    push_long(0);
    CALL_ADDR(go_find_hero_action_start, 0x109EC6)
    COUNT(10);
    cpu.a[7] += 4;
    // hero_first_image reads this counter, so it has to be zero before the next line picks the
    // image. Otherwise the new action would start partway through its sequence.
    slot_frame_counter.at(0).set(0);
    slot_image_pointer.at(0).set(hero_first_image());
  LABEL(0x109EF2)
    COUNT(2);
    // The stop is tested before anything moves or is drawn in this frame. The flag may have been
    // raised late in the last frame, for instance when a scene was broken off during the help.
    if (playfield_stop_flag.get() != 0) {
      COUNT(1);
      CALL_ADDR(fade_out_plane_AB_start, 0x109F00)
      COUNT(1);
      set_d0(kStopped);
      GOTO(0x10A5C8);
    }
    COUNT(3);
    if (slot_active.at(0).get() != 0 && first_frame_done().get() == 1) {
      COUNT(1);
      CALL_ADDR(move_tovi_start, 0x109F16);
    }
    COUNT(2);
    if (hero_sprite().get(sprite_record::moved) != 0) {
      COUNT(1);
      rest_count.set(0);
    }
    COUNT(1);
    CALL_ADDR(check_screen_edges_start, 0x109F28)
    COUNT(4);
    // The scroll result is kept for the rest of the frame: the lantern and the line tables both
    // read it before it is cleared just ahead of the flip.
    scrolled().set(cpu.d[0]);
    hero_prev_screen_x.set(uint32_t(hero_position_record.at(0).get(position_record::screen_x)));
    hero_prev_screen_y.set(uint32_t(hero_position_record.at(0).get(position_record::screen_y)));
    if (first_frame_done().get() == 1) {
      COUNT(1);
      CALL_ADDR(check_enemy_motion_start, 0x109F3E)
      COUNT(1);
      CALL_ADDR(check_enemy_combat_start, 0x109F42);
    }
    COUNT(3);
    // The offsets are worked out anew in each frame and then stay fixed, even after the flip. With
    // selector 1 the back page is at kFirstPage and the front page at kFirstPage + kPageBytes.
    // After the flip, front_page therefore still names the page that has just gone out of view,
    // which is the one to clean.
    cpu.d[0] = 1 - plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x109F50)
    COUNT(4);
    back_page().set(cpu.d[0] + kFirstPage);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x109F62)
    COUNT(2);
    front_page().set(cpu.d[0] + kFirstPage);
    CALL_ADDR(update_tools_start, 0x109F6C)
    COUNT(2);
    push_long(back_page().get());
    CALL_ADDR(draw_tools_start, 0x109F76)
    COUNT(2);
    cpu.a[7] += 4;
    // The frame's sprites, into the back page: layers 5 to 1; layer 3 holds the rope and the
    // hero and nothing else.
    cpu.d[7] = 5;
  // Layers are drawn from 5 down to 1 into the same page, so a lower number lands on top of a
  // higher one.
  LABEL(0x109F80)
    COUNT(2);
    if (cpu.d[7] != 3) GOTO(0x10A09A);
    COUNT(2);
    // The rope is drawn before the hero so that the hero lies over it.
    push_long(back_page().get());
    CALL_ADDR(draw_rope_start, 0x109F92)
    COUNT(3);
    cpu.a[7] += 4;
    if (removed_flash.at(0).get() != 0) {
      COUNT(4);
      // The end mark is not drawn. Clearing the counter here is what lets the death branch at the
      // top of the next frame go ahead.
      if (flash_image(0) == kFlashEnd) {
        COUNT(1);
        removed_flash.at(0).set(0);
        GOTO(0x10A1B2);
      }
      // The hero's flash is drawn where the hero stands on the screen.
      COUNT(10);
      // The slot's stored position is scaled by 4 for the image routine, so a slot_x of 20 is
      // passed as 80.
      push_image_args(4 * uint32_t(slot_x.at(0).get()), 4 * uint32_t(slot_y.at(0).get()), back_address());
      CALL_PTR(projectile_images.at(flash_image(0)).get(), 0x109FE2)
      COUNT(3);
      cpu.a[7] += 16;
      removed_flash.at(0).set(removed_flash.at(0).get() + 1);
      GOTO(0x10A1B2);
    }
    COUNT(2);
    // Facing right the hero is drawn as stored; any other facing mirrored.
    if (hero_sprite().get(sprite_record::facing) == kFacingRight) {
      COUNT(1);
      if (protection_flag.get() != 0) {
        COUNT(7);
        // The count goes up first and is also the flash phase, so a count starting at 0 gives
        // kProtectionFrames flashing frames, the last one drawn before the flag drops. The test is
        // for equality, so whatever raises the flag must leave the count below kProtectionFrames.
        protection_count.set(protection_count.get() + 1);
        flash_phase.set(protection_count.get());
        push_hero_image_args(back_address());
        CALL_ADDR(draw_slot_flash_start, 0x10A01C)
        COUNT(3);
        cpu.a[7] += 12;
        if (protection_count.get() == kProtectionFrames) {
          COUNT(1);
          protection_flag.set(0);
        }
        GOTO(0x10A1B2);
      }
      COUNT(4);
      push_hero_image_args(back_address());
      CALL_ADDR(draw_slot_image_start, 0x10A040)
      COUNT(2);
      cpu.a[7] += 12;
      GOTO(0x10A1B2);
    }
    COUNT(1);
    // The mirrored hero uses the same count, so turning round during the protection neither
    // restarts nor lengthens it.
    if (protection_flag.get() != 0) {
      COUNT(7);
      protection_count.set(protection_count.get() + 1);
      flash_phase.set(protection_count.get());
      push_hero_image_args(back_address());
      CALL_ADDR(draw_slot_flash_mirrored_start, 0x10A06C)
      COUNT(3);
      cpu.a[7] += 12;
      if (protection_count.get() == kProtectionFrames) {
        COUNT(1);
        protection_flag.set(0);
      }
      GOTO(0x10A1B2);
    }
    COUNT(4);
    push_hero_image_args(back_address());
    CALL_ADDR(draw_slot_image_mirrored_start, 0x10A090)
    COUNT(2);
    cpu.a[7] += 12;
    GOTO(0x10A1B2);
  LABEL(0x10A09A)
    COUNT(1);
    cpu.d[6] = 1;
  LABEL(0x10A09E)
    COUNT(4);
    if (layer_of(cpu.d[6]) != cpu.d[7]) GOTO(0x10A1A8);
    COUNT(2);
    if (slot_active.at(cpu.d[6]).get() == 1) {
      COUNT(2);
      push_long(cpu.d[6]);
      CALL_ADDR(check_if_on_screen_start, 0x10A0C2)
      COUNT(2);
      cpu.a[7] += 4;
      if (tested(cpu.d[0]) != 0) {
        COUNT(12);
        push_slot_image_args(cpu.d[6], back_address());
        CALL_PTR(slot_image_pointer.at(cpu.d[6]).get(), 0x10A100)
        COUNT(1);
        cpu.a[7] += 16;
      }
      COUNT(1);
      GOTO(0x10A1A8);
    }
    // A removed slot's flash goes on one step per frame, on screen or not.
    COUNT(2);
    // A slot that is neither active nor flashing draws nothing; the erase step then drops its
    // drawn mark.
    if (removed_flash.at(cpu.d[6]).get() == 0) GOTO(0x10A1A8);
    COUNT(4);
    if (flash_image(cpu.d[6]) == kFlashEnd) {
      COUNT(7);
      // removed_flash goes to 0 and removed_noflash to 1 together. The erase at the end of this
      // frame needs one of the two set to clear the full frame area where the last flash image
      // stood.
      removed_flash.at(cpu.d[6]).set(0);
      removed_noflash.at(cpu.d[6]).set(1);
      push_args({place_number.get(), cpu.d[6], kRemovalKind});
      CALL_ADDR(start_anim_start, 0x10A142)
      COUNT(2);
      cpu.a[7] += 12;
      GOTO(0x10A1A8);
    }
    COUNT(2);
    push_long(cpu.d[6]);
    CALL_ADDR(check_if_on_screen_start, 0x10A154)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) {
      COUNT(14);
      push_slot_image_args(cpu.d[6], back_address());
      CALL_PTR(projectile_images.at(flash_image(cpu.d[6])).get(), 0x10A19A)
      COUNT(1);
      cpu.a[7] += 16;
    }
    COUNT(2);
    removed_flash.at(cpu.d[6]).set(removed_flash.at(cpu.d[6]).get() + 1);
  LABEL(0x10A1A8)
    COUNT(2);
    cpu.d[6] += 1;
    if (cpu.d[6] <= kSlots) BACK_EDGE(0x10A09E);
  LABEL(0x10A1B2)
    COUNT(2);
    cpu.d[7] -= 1;
    if (sl(cpu.d[7]) >= 1) BACK_EDGE(0x109F80);
    COUNT(2);
    // The timer stops at 0 and does not wrap.
    if (bread_timer.get() != 0) {
      COUNT(1);
      bread_timer.set(bread_timer.get() - 1);
    }
    // The power glove: the blast on its last frame, before it the screen flashing.
    COUNT(2);
    if (glove_countdown.get() != 0) {
      COUNT(2);
      // The last five steps run like this: 5 clears the attack and shows the effect, 4 restores
      // the palette, 3 shows the effect, 2 restores the palette, and 1 fires the blast. The odd or
      // even remainder from smod32 picks between effect and palette, so the step before the blast
      // always has the normal palette.
      if (glove_countdown.get() == 5) {
        COUNT(1);
        attack_power.at(0).set(0);
      }
      COUNT(2);
      if (glove_countdown.get() == 1) {
        COUNT(1);
        CALL_ADDR(power_glove_blast_start, 0x10A1EC);
      } else {
        COUNT(3);
        cpu.d[0] = glove_countdown.get();
        cpu.d[1] = 2;
        CALL_ADDR(smod32_start, 0x10A1FA)
        COUNT(2);
        if (tested(cpu.d[0]) != 0) {
          COUNT(1);
          CALL_ADDR(power_glove_effect_start, 0x10A208);
        } else {
          COUNT(1);
          CALL_ADDR(convert_palette_start, 0x10A20C);
        }
      }
      COUNT(1);
      glove_countdown.set(glove_countdown.get() - 1);
    }
    COUNT(1);
    CALL_ADDR(update_projectiles_start, 0x10A216)
    COUNT(2);
    // Projectiles, hearts and signs come after all the sprite layers, so they lie on top of them.
    push_long(back_page().get());
    CALL_ADDR(draw_projectiles_start, 0x10A220)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(back_page().get());
    CALL_ADDR(draw_life_hearts_start, 0x10A22E)
    COUNT(2);
    cpu.a[7] += 4;
    if (rubies_sign_request.get() != 0) {
      COUNT(2);
      push_long(back_page().get());
      CALL_ADDR(display_rubies_sign_start, 0x10A240)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(2);
    if (got_sign_request.get() != 0) {
      COUNT(2);
      push_long(back_page().get());
      CALL_ADDR(display_got_sign_start, 0x10A256)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(2);
    if (dark_room.get() != 0) {
      COUNT(1);
      CALL_ADDR(dim_lantern_start, 0x10A268)
      COUNT(2);
      // The lantern needs to know whether the picture scrolled in this frame, so this has to come
      // before scrolled is cleared below.
      push_long(scrolled().get());
      CALL_ADDR(lantern_brightness_start, 0x10A272)
      COUNT(1);
      cpu.a[7] += 4;
    }
    // The line tables follow the scroll, then the drawn page goes on show.
    COUNT(2);
    if (scrolled().get() != 0) {
      COUNT(1);
      CALL_ADDR(update_pf_lct_start, 0x10A284);
    }
    COUNT(2);
    scrolled().set(0);
    CALL_ADDR(flip_A_start, 0x10A28E)
    COUNT(3);
    // The flag is cleared after the flip so that the wait below ends only on a line event that
    // came later. An older event would let the erase start while the old page might still be on
    // the screen.
    line_event_flag.set(0);
    // The sign was drawn into the page that has just been flipped into view, so its wait belongs
    // after the flip, when it can be seen.
    if (rubies_sign_request.get() != 0) {
      COUNT(1);
      CALL_ADDR(wait_rubies_sign_start, 0x10A2A0);
    }
    COUNT(2);
    if (got_sign_request.get() != 0) {
      COUNT(1);
      CALL_ADDR(wait_got_sign_start, 0x10A2AE);
    }
    COUNT(1);
    // The collision checks use the time until the line event. If the event comes while they run,
    // the wait below ends at once.
    CALL_ADDR(check_projectiles_start, 0x10A2B2)
    COUNT(1);
    CALL_ADDR(check_sprite_collisions_start, 0x10A2B6)
    COUNT(1);
    CALL_ADDR(check_tool_collision_start, 0x10A2BA)
    COUNT(4);
    if (action_request.get() != 0 && slot_active.at(0).get() != 0 && first_frame_done().get() == 1) {
      COUNT(1);
      CALL_ADDR(init_weapon_start, 0x10A2D0);
    }
    // The display has taken the new page once the next line event comes.
  LABEL(0x10A2D2)
    COUNT(2);
    if (line_event_flag.get() == 0) BACK_EDGE(0x10A2D2);
    // A queued cut-scene plays once its delay has run out.
    COUNT(2);
    if (sl(anim_delay.get()) > 0) {
      COUNT(1);
      anim_delay.set(anim_delay.get() - 1);
    }
    COUNT(3);
    // Only a delay of exactly 0 with a scene queued goes on. A delay of 2 becomes 1 in this frame
    // and 0 in the next, and the scene plays in that second frame; a delay already at 0 lets it
    // play right away.
    if (anim_delay.get() != 0 || current_anim.get() < 0) GOTO(0x10A3A0);
    COUNT(1);
    CALL_ADDR(stop_music_start, 0x10A2FA)
    COUNT(2);
    // The winning scene does not return to the loop: win_game takes the place of play_animation,
    // and the play ends with kWon.
    if (current_anim.get() == int32_t(kWinScene)) {
      COUNT(1);
      CALL_ADDR(win_game_start, 0x10A308)
      COUNT(1);
      set_d0(kWon);
      GOTO(0x10A5C8);
    }
    COUNT(2);
    push_long(uint32_t(current_anim.get()));
    CALL_ADDR(play_animation_start, 0x10A316)
    COUNT(4);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0 && help_active.get() != 0) {
      // A button ended the scene during the help: the help ends with it.
      COUNT(3);
      help_script.set(help_stream_stop.address());
      help_ended.set(1);
      // The stop takes effect at the test in the next frame; the present frame is still finished,
      // including its erase.
      playfield_stop_flag.set(1);
    }
    COUNT(2);
    // The music was stopped for the scene and is started again with the play's own music argument.
    push_long(frame_arg(kMusic));
    CALL_ADDR(start_music_start, 0x10A33E)
    COUNT(1);
    cpu.a[7] += 4;
    CALL_ADDR(clear_projectiles_start, 0x10A342)
    COUNT(4);
    attack_power.at(0).set(0);
    action_request.set(0);
    current_anim.set(0xFFFFFFFF);
    CALL_ADDR(end_thrust_after_anim_start, 0x10A354)
    COUNT(2);
    // The rewards below are applied only after a scene has played. A flag raised earlier waits
    // here until then and is cleared once used.
    if (add_heart_flag.get() != 0) {
      COUNT(2);
      life_hearts.set(life_hearts.get() + 1);
      add_heart_flag.set(0);
    }
    COUNT(2);
    if (restore_life_flag.get() != 0) {
      COUNT(2);
      // A hero already marked as killed is not restored, but the request is dropped all the same,
      // so it cannot come back after a later scene.
      if (hero_killed.get() == 0) {
        COUNT(1);
        CALL_ADDR(restore_life_start, 0x10A37C);
      }
      COUNT(1);
      restore_life_flag.set(0);
    }
    COUNT(2);
    if (wake_slots_flag.get() != 0) {
      // Slots 4 and 5, but not one whose definition left its records unwritten at the set-up:
      // no enemy, or a key no sprite set holds. A gated slot wakes: its marked flag may as well
      // come from its removal in play as from the set-up.
      COUNT(25);
      for (uint32_t slot : {4u, 5u}) enemy_setup::wake_slot(slot);
      wake_slots_flag.set(0);
    }
  LABEL(0x10A3A0)
    COUNT(2);
    if (bg_cycling_on.get() != 0) {
      COUNT(1);
      CALL_ADDR(cycle_bg_colors_start, 0x10A3AE)
      COUNT(6);
      // cycle_bg_colors has to run first, since the block written here comes from the cycle
      // instruction table. The five longs pushed are the 20 bytes dropped after the call.
      push_cycle_block(fct_b.get(), kBgCycleFirst, cycle_instructions.address());
      CALL_ADDR(dc_write_fct_block_start, 0x10A3C8)
      COUNT(1);
      cpu.a[7] += 20;
    }
    COUNT(2);
    if (sprite_cycling_on.get() != 0) {
      COUNT(1);
      CALL_ADDR(cycle_sprite_colors_start, 0x10A3DA)
      COUNT(6);
      push_cycle_block(fct_a.get(), kSpriteCycleFirst, sprite_cycle_instructions.address());
      CALL_ADDR(dc_write_fct_block_start, 0x10A3F4)
      COUNT(1);
      cpu.a[7] += 20;
    }
    // The signs come off the page the next frame draws into, one frame after they were seen.
    COUNT(2);
    if (locked_sign_clear.get() == 0) {
      COUNT(2);
      push_long(front_page().get());
      CALL_ADDR(take_out_locked_sign_start, 0x10A40A)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(2);
    // The state makes the removal wait one frame. If a sign went into page P in this frame,
    // front_page is the other page now and becomes P in the next frame, so state 1 only moves on
    // to 2 and state 2 takes the sign out.
    if (rubies_sign_state.get() == 1) {
      COUNT(1);
      rubies_sign_state.set(2);
    } else if (rubies_sign_state.get() == 2) {
      COUNT(3);
      push_long(front_page().get());
      CALL_ADDR(take_out_rubies_sign_start, 0x10A42A)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(2);
    if (got_sign_state.get() == 1) {
      COUNT(1);
      got_sign_state.set(2);
    } else if (got_sign_state.get() == 2) {
      COUNT(3);
      push_long(front_page().get());
      CALL_ADDR(take_out_got_sign_start, 0x10A44A)
      COUNT(1);
      cpu.a[7] += 4;
    }
    // The erase: every sprite off the page on show, where the last frame drew it, so that
    // the next frame can draw there again. The hero goes every frame.
    COUNT(12);
    // The previous position is where the last frame drew the hero, and that is what this page
    // still holds. Only after the clear is it replaced by the present position, which the next
    // frame will need for the other page.
    push_clear_args(slot_previous_x.at(0).get(), slot_previous_y.at(0).get(), front_address(), kFrameTop, kFrameRows);
    CALL_ADDR(clear_sprite_area_start, 0x10A484)
    COUNT(5);
    cpu.a[7] += 20;
    slot_previous_y.at(0).set(uint32_t(slot_y.at(0).get()));
    slot_previous_x.at(0).set(uint32_t(slot_x.at(0).get()));
    cpu.d[6] = 1;
  LABEL(0x10A49A)
    COUNT(2);
    if (slot_drawn.at(cpu.d[6]).get() != 0) {
      COUNT(2);
      push_long(cpu.d[6]);
      CALL_ADDR(check_if_was_on_screen_start, 0x10A4AC)
      COUNT(2);
      cpu.a[7] += 4;
      if (tested(cpu.d[0]) != 0) {
        COUNT(3);
        // A flash image does not have the shape of the enemy it replaces, so a removed slot is
        // cleared over the full frame height. A living one uses its own two erase bytes from the
        // enemy lists, which keeps the cleared area to what that enemy needs.
        if (removed_flash.at(cpu.d[6]).get() != 0 || removed_noflash.at(cpu.d[6]).get() != 0) {
          COUNT(10);
          push_clear_args(slot_previous_x.at(cpu.d[6]).get(), slot_previous_y.at(cpu.d[6]).get(), front_address(),
                          kFrameTop, kFrameRows);
          CALL_ADDR(clear_sprite_area_start, 0x10A4EE)
          COUNT(1);
          cpu.a[7] += 20;
        } else {
          COUNT(16);
          push_clear_args(slot_previous_x.at(cpu.d[6]).get(), slot_previous_y.at(cpu.d[6]).get(), front_address(),
                          erase_byte(enemy_list_area.get(), cpu.d[6]), erase_byte(enemy_list_area2.get(), cpu.d[6]));
          CALL_ADDR(clear_sprite_area_start, 0x10A53A)
          COUNT(1);
          cpu.a[7] += 20;
        }
      }
    }
    COUNT(4);
    // A slot that has gone for good loses its mark only after the clear above, so its last image
    // is still taken off once. From the next frame on the slot is skipped.
    if (slot_active.at(cpu.d[6]).get() == 0 && removed_flash.at(cpu.d[6]).get() == 0) {
      COUNT(1);
      slot_drawn.at(cpu.d[6]).set(0);
    } else {
      COUNT(7);
      mark_drawn(cpu.d[6]);
    }
    COUNT(4);
    slot_previous_image.at(cpu.d[6]).set(slot_image_index.at(cpu.d[6]).get());
    cpu.d[6] += 1;
    if (cpu.d[6] <= kSlots) BACK_EDGE(0x10A49A);
    COUNT(2);
    // Projectiles, rope, tools and hearts are erased from the same page as the sprites. Whatever
    // the frame draws into the back page needs its counterpart here, or it would still be there
    // when this page is drawn again.
    push_long(front_page().get());
    CALL_ADDR(erase_projectiles_start, 0x10A58E)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(front_page().get());
    CALL_ADDR(erase_rope_start, 0x10A59C)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(front_page().get());
    CALL_ADDR(erase_tools_start, 0x10A5AA)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(front_page().get());
    CALL_ADDR(erase_life_hearts_start, 0x10A5B8)
    COUNT(3);
    cpu.a[7] += 4;
    // With the first frame complete, input, movement and combat are allowed from the next one on.
    first_frame_done().set(1);
    BACK_EDGE(0x109BDA);

    // ---- the ends of a play -----------------------------------------------------------------
  LABEL(0x10A5C6)
    {
      // D5 holds either the exit block read at the top of the frame or the door's block code. The
      // count follows the number of compares the lookup made: 3 compares give 1 + 6 = 7.
      const Exit e = exit_for_block(cpu.d[5]);
      COUNT(1 + 2 * e.compares);
      set_d0(e.code);
    }
  LABEL(0x10A5C8)
    COUNT(3);
    // The stack pointer is taken from the frame and not counted back, so the saved registers are
    // found again whichever exit led here. D0 already holds the result and has to stay untouched
    // until the return.
    cpu.a[7] = saved_registers_sp();
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
// The list holds, in order of appearance, each address given to a CALL_ADDR, a CALL_PTR or a LABEL
// in the routine above. When a call or label is added, removed or renumbered there, this list has
// to follow.
REGISTER_ROUTINE(drop_sprite, 0x1098D6, 0x1098E0, 0x1098EE, 0x109908, 0x109922, 0x109938, 0x10994A, 0x109958, 0x109966,
                 0x109978, 0x109992, 0x1099A8, 0x1099B6, 0x1099DA, 0x1099E4, 0x1099F2, 0x1099FC, 0x109A16,
                 0x109A24, 0x109A48, 0x109A86, 0x109AB6, 0x109AC8, 0x109AD6, 0x109AE8, 0x109AF2, 0x109B1E,
                 0x109B28, 0x109B36, 0x109B4C, 0x109B5E, 0x109B74, 0x109B9C, 0x109BDA, 0x109BFE, 0x109C10,
                 0x109C34, 0x109C42, 0x109C66, 0x109C80, 0x109C8A, 0x109C94, 0x109CAA, 0x109CC4, 0x109CE8,
                 0x109D02, 0x109D32, 0x109D68, 0x109D90, 0x109DAA, 0x109DBC, 0x109DCA, 0x109DD8, 0x109E08,
                 0x109E64, 0x109E88, 0x109EC6, 0x109EF2, 0x109F00, 0x109F16, 0x109F28, 0x109F3E, 0x109F42,
                 0x109F50, 0x109F62, 0x109F6C, 0x109F76, 0x109F80, 0x109F92, 0x109FE2, 0x10A01C, 0x10A040,
                 0x10A06C, 0x10A090, 0x10A09A, 0x10A09E, 0x10A0C2, 0x10A100, 0x10A142, 0x10A154, 0x10A19A,
                 0x10A1A8, 0x10A1B2, 0x10A1EC, 0x10A1FA, 0x10A208, 0x10A20C, 0x10A216, 0x10A220, 0x10A22E,
                 0x10A240, 0x10A256, 0x10A268, 0x10A272, 0x10A284, 0x10A28E, 0x10A2A0, 0x10A2AE, 0x10A2B2,
                 0x10A2B6, 0x10A2BA, 0x10A2D0, 0x10A2D2, 0x10A2FA, 0x10A308, 0x10A316, 0x10A33E, 0x10A342,
                 0x10A354, 0x10A37C, 0x10A3A0, 0x10A3AE, 0x10A3C8, 0x10A3DA, 0x10A3F4, 0x10A40A, 0x10A42A,
                 0x10A44A, 0x10A484, 0x10A49A, 0x10A4AC, 0x10A4EE, 0x10A53A, 0x10A58E, 0x10A59C, 0x10A5AA,
                 0x10A5B8, 0x10A5C6, 0x10A5C8);
