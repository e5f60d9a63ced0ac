// Recorded input in place of the pointer: the help demonstration's script, with its pauses
// for the voice-overs and its scripted actions, and the market demo's stream. A stream byte
// holds the direction code in its low five bits and the buttons in its top three. A press
// of a real button ends either playback.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
constexpr uint32_t kEndOfHelp = 255;
constexpr uint32_t kActionBase = 0x80;
constexpr uint32_t kLastAction = 6;
// The enemy definition of sprite slot 8, whose kind byte the last action changes.
constexpr uint32_t kActionSlot = 8;

// The stream byte's two outputs, as longs.
void store_step(uint32_t direction_ptr, uint32_t buttons_ptr, uint32_t byte) {
  write32(direction_ptr, byte & 0x1F);
  write32(buttons_ptr, op_lsr_l(byte, 5));
}
}  // namespace

// retrieve_help_state(direction_ptr, buttons_ptr): A4 the direction pointer, A3 the buttons
// pointer, A0 the script position, D0 the byte read.
ROUTINE(retrieve_help_state, 0x10BA6C, 0x10BC56) {
  BEGIN(retrieve_help_state)
    COUNT(4);
    link(6, 0);
    movem_push(kA3A4);
    cpu.a[4] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    CALL(get_input, 0x10BA7E)
    COUNT(2);
    if (cpu.d[0] == 0) GOTO(0x10BAB0);
    // A press breaks off the demonstration: the map and the playfield see the stop.
    COUNT(6);
    pf_help_repeat_count.set(0);
    write32(cpu.a[4], 0);
    write32(cpu.a[3], 0);
    help_script.set(help_stream_stop.address());
    help_ended.set(1);
    playfield_stop_flag.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BAB0)
    // Waiting for a voice-over to end; the caller's outputs stay as they are.
    COUNT(2);
    if (help_voice_wait.get() == 0) GOTO(0x10BAE6);
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x10BC4E);
    COUNT(3);
    help_voice_wait.set(0);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x10BAD2)
    COUNT(3);
    cpu.a[7] += 4;
    if (help_voice_hold.get() != 0) GOTO(0x10BC4E);
    COUNT(2);
    help_voice_due.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BAE6)
    COUNT(4);
    help_voice_due.set(0);
    pf_help_repeat_count.set(uint32_t(pf_help_repeat_count.get() - 1));
    if (pf_help_repeat_count.get() > 0) GOTO(0x10BC28);
  LABEL(0x10BAFE)
    COUNT(6);
    cpu.a[0] = help_script.get();
    cpu.d[0] = read8(cpu.a[0]);
    help_script.set(cpu.a[0] + 1);
    help_input_byte.set(cpu.d[0]);
    if (cpu.d[0] != kEndOfHelp) GOTO(0x10BB40);
    // The end of the demonstration.
    COUNT(1);
    CALL_ADDR(set_help_off_start, 0x10BB1A)
    COUNT(5);
    pf_help_repeat_count.set(0);
    write32(cpu.a[4], 0);
    write32(cpu.a[3], 0);
    push_long(current_music.get());
    CALL_ADDR(start_music_start, 0x10BB36)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10BC4E);
  LABEL(0x10BB40)
    COUNT(2);
    if ((cpu.d[0] & 0x80) == 0) GOTO(0x10BC10);
    // An action byte: no input this step, and one of the scripted actions.
    COUNT(6);
    write32(cpu.a[4], 0);
    write32(cpu.a[3], 0);
    cpu.d[0] -= kActionBase;
    if (cpu.d[0] > kLastAction) GOTO(0x10BC4E);
    if (cpu.d[0] == 0) GOTO(0x10BB64);
    if (cpu.d[0] == 1) GOTO(0x10BB8A);
    if (cpu.d[0] == 2) GOTO(0x10BBB0);
    if (cpu.d[0] == 3) GOTO(0x10BBC0);
    if (cpu.d[0] == 4) GOTO(0x10BBD4);
    if (cpu.d[0] == 5) GOTO(0x10BBF6);
    GOTO(0x10BC00);
  LABEL(0x10BB64)
    // Wait for the voice-over to end, then ask for the next.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x10BB82);
    COUNT(3);
    help_voice_due.set(1);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x10BB7C)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10BC4E);
  LABEL(0x10BB82)
    COUNT(2);
    help_voice_wait.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BB8A)
    // Wait for the voice-over to end, then hold the next.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x10BBA6);
    COUNT(2);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x10BBA0)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10BBAA);
  LABEL(0x10BBA6)
    COUNT(1);
    help_voice_wait.set(1);
  LABEL(0x10BBAA)
    COUNT(2);
    help_voice_hold.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BBB0)
    // Release the hold.
    COUNT(3);
    help_voice_hold.set(0);
    help_voice_due.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BBC0)
    COUNT(3);
    item_quantities.at(25).set(1);
    damage_counters.at(0).set(0);
    GOTO(0x10BC4E);
  LABEL(0x10BBD4)
    // Turn the hero about.
    {
      COUNT(4);
      const Record hero = hero_sprite_record.at(0);
      const int32_t facing = hero.get(sprite_record::facing);
      if (facing == 2) {
        COUNT(2);
        hero.set(sprite_record::facing, 6);
      } else if (facing == 6) {
        COUNT(3);
        hero.set(sprite_record::facing, 2);
      }
    }
    COUNT(1);
    GOTO(0x10BC4E);
  LABEL(0x10BBF6)
    COUNT(2);
    rubies_sign_request.set(1);
    GOTO(0x10BC4E);
  LABEL(0x10BC00)
    COUNT(3);
    write8(enemy_definition_base.get() + (kActionSlot - 1) * enemy_definition::size +
               enemy_definition::combat_kind.offset,
           2);
    GOTO(0x10BC4E);
  LABEL(0x10BC10)
    // A count and the stream byte it repeats.
    COUNT(5);
    pf_help_repeat_count.set(cpu.d[0]);
    cpu.a[0] = help_script.get();
    help_input_byte.set(read8(cpu.a[0]));
    help_script.set(cpu.a[0] + 1);
  LABEL(0x10BC28)
    COUNT(8);
    store_step(cpu.a[4], cpu.a[3], help_input_byte.get());
  LABEL(0x10BC4E)
    COUNT(3);
    movem_pop(kA3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(retrieve_help_state, 0x10BA7E, 0x10BAB0, 0x10BAD2, 0x10BAE6, 0x10BAFE, 0x10BB1A, 0x10BB36, 0x10BB40,
                 0x10BB64, 0x10BB7C, 0x10BB82, 0x10BB8A, 0x10BBA0, 0x10BBA6, 0x10BBAA, 0x10BBB0, 0x10BBC0, 0x10BBD4,
                 0x10BBF6, 0x10BC00, 0x10BC10, 0x10BC28, 0x10BC4E);

// retrieve_mkt_demo(direction_ptr, buttons_ptr): A4 the direction pointer, A3 the buttons
// pointer, A0 the stream position, D0 the byte read. The stream has no end of its own: the
// demo ends by a press or by its sequence before its bytes run out.
ROUTINE(retrieve_mkt_demo, 0x10BC56, 0x10BCBC) {
  BEGIN(retrieve_mkt_demo)
    COUNT(4);
    link(6, 0);
    movem_push(kA3A4);
    cpu.a[4] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    CALL(get_input, 0x10BC68)
    COUNT(2);
    if (cpu.d[0] == 0) GOTO(0x10BC7E);
    COUNT(4);
    write32(cpu.a[4], 0);
    write32(cpu.a[3], 0);
    mkt_demo_stop_flag.set(1);
    GOTO(0x10BCB4);
  LABEL(0x10BC7E)
    COUNT(12);
    cpu.a[0] = mkt_demo_pos.get();
    cpu.d[0] = read8(cpu.a[0]);
    mkt_demo_pos.set(cpu.a[0] + 1);
    demo_input_byte.set(cpu.d[0]);
    store_step(cpu.a[4], cpu.a[3], cpu.d[0]);
  LABEL(0x10BCB4)
    COUNT(3);
    movem_pop(kA3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(retrieve_mkt_demo, 0x10BC68, 0x10BC7E, 0x10BCB4);
