// The sound request queue and the effect requests: the two hand-written list routines with
// their stack-argument wrappers, play_sound and stopsound.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace fx = sound_effect_entry;

// The wrappers keep every register but D0 and D1 for the caller.
constexpr uint16_t kWrapperSaved = regs_d(2, 7) | regs_a(0, 4);

void clear_effect_bits(uint32_t entry) {
  Record e{entry};
  e.set(fx::flags, e.get(fx::flags) & fx::flags_idle_mask);
}
}  // namespace

// list_insert_sorted_core: A1 the head long, A2 the node, A4 the node walked, A3 the one
// before it, D6 the node's key, D7 the key difference.
ROUTINE(list_insert_sorted_core, 0x1000B0, 0x1000E2) {
  BEGIN(list_insert_sorted_core)
    COUNT(2);
    cpu.d[7] = read32(cpu.a[1]);
    flags_logic<4>(cpu.d[7]);
    if (cpu.d[7] == 0) {
      COUNT(3);
      write32(cpu.a[2], 0);
      write32(cpu.a[1], cpu.a[2]);
      RTS();
    }
    COUNT(2);
    if (read32(cpu.a[2] + 4) == 0) {
      // A key of 0 goes before everything, other zero keys included.
      COUNT(3);
      write32(cpu.a[2], read32(cpu.a[1]));
      write32(cpu.a[1], cpu.a[2]);
      RTS();
    }
    COUNT(3);
    cpu.d[6] = read32(cpu.a[2] + 4);
    cpu.a[4] = cpu.d[7];
    cpu.a[3] = 0;
  LABEL(0x1000CE)
    COUNT(3);
    cpu.d[7] = flags_sub<4>(cpu.d[6], read32(cpu.a[4] + 4));
    if (!cpu.n) {
      // Equal keys go after the ones already queued.
      COUNT(4);
      cpu.a[3] = cpu.a[4];
      cpu.a[4] = read32(cpu.a[4]);
      cpu.d[7] = cpu.a[4];
      if (cpu.a[4] != 0) BACK_EDGE(0x1000CE);
    }
    COUNT(4);
    write32(cpu.a[2], cpu.a[4]);
    if (cpu.a[4] == read32(cpu.a[1])) {
      COUNT(2);
      write32(cpu.a[1], cpu.a[2]);
      RTS();
    }
    COUNT(2);
    write32(cpu.a[3], cpu.a[2]);
    RTS();
  END
}
REGISTER_ROUTINE(list_insert_sorted_core, 0x1000CE);

// list_pop_head_core: A1 the head long; A2 the node taken off, or 0.
ROUTINE(list_pop_head_core, 0x1000E2, 0x1000F0) {
  BEGIN(list_pop_head_core)
    COUNT(2);
    cpu.d[7] = read32(cpu.a[1]);
    flags_logic<4>(cpu.d[7]);
    if (cpu.d[7] == 0) {
      COUNT(2);
      cpu.a[2] = 0;
      RTS();
    }
    // The node keeps its next field.
    COUNT(3);
    cpu.a[2] = cpu.d[7];
    write32(cpu.a[1], read32(cpu.a[2]));
    RTS();
  END
}
REGISTER_ROUTINE(list_pop_head_core);

// list_insert_sorted(head, node): D0 and D1 the two arguments, A1 and A2 for the core.
ROUTINE(list_insert_sorted, 0x1000F0, 0x10010A) {
  BEGIN(list_insert_sorted)
    COUNT(6);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = entry_arg(1);
    movem_push(kWrapperSaved);
    cpu.a[1] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    CALL(list_insert_sorted_core, 0x100104)
    COUNT(2);
    movem_pop(kWrapperSaved);
    RTS();
  END
}
REGISTER_ROUTINE(list_insert_sorted, 0x100104);

// list_pop_head(head): D0 the head address and then the node, D1 the unused second long.
ROUTINE(list_pop_head, 0x10010A, 0x100124) {
  BEGIN(list_pop_head)
    COUNT(5);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = entry_arg(1);
    movem_push(kWrapperSaved);
    cpu.a[1] = cpu.d[0];
    CALL(list_pop_head_core, 0x10011C)
    COUNT(3);
    set_d0(cpu.a[2]);
    movem_pop(kWrapperSaved);
    RTS();
  END
}
REGISTER_ROUTINE(list_pop_head, 0x10011C);

// play_sound(n): D7 the sound number and then its effect index, A3 the effect's entry.
ROUTINE(play_sound, 0x104188, 0x104292) {
  BEGIN(play_sound)
    COUNT(4);
    link(6, 0);
    movem_push(kD7A3);
    push_long(1);
    CALL_ADDR(os9_sigmask_start, 0x104196)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[7] = frame_arg(0);
    // A number outside the index table, or an index that names no effect, changes nothing.
    if (cpu.d[7] >= uint32_t(sound_effect_index.count)) GOTO(0x104270);
    COUNT(3);
    cpu.d[7] = sound_effect_index.at(cpu.d[7]).get();
    if (cpu.d[7] >= uint32_t(sound_effect_table.count)) GOTO(0x104270);
    COUNT(3);
    cpu.a[3] = sound_effect_table.address(cpu.d[7]);
    if (help_active.get() == 0) GOTO(0x104220);
    {
      // The help demonstration plays the whole effect at once on map 0.
      COUNT(16);
      const uint32_t d = smap_descriptor.at(0).get();
      const uint32_t count = effect_sector_counts.at(cpu.d[7]).get();
      if (d != 0 && d != 0xFFFFFFFFu) {  // a map without a descriptor is left alone
        const Record desc{d};
        desc.set(sound_map_descriptor::buffer, Record{cpu.a[3]}.get(fx::data));
        desc.set(sound_map_descriptor::byte_size, count * 2304);
        desc.set(sound_map_descriptor::groups, count * 18);
        desc.set(sound_map_descriptor::word_28, 0);
      }
      const Record status = smap_status.at(0);
      status.set(smap_status_block::status, 0);
      status.set(smap_status_block::signal, 0);  // map 0 ends without a signal
      push_args({sound_path.get(), smap_id.at(0).get(), smap_status.address(0)});
    }
    CALL_ADDR(sm_output_start, 0x104212)
    COUNT(2);
    cpu.a[7] += 12;
    GOTO(0x104270);
  LABEL(0x104220)
    COUNT(2);
    if ((audio_flags.get() & 0x0020) == 0) GOTO(0x104270);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(stopsound, 0x10422C)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(cpu.a[3]);
    push_long(sound_request_queue.address());
    CALL(list_insert_sorted, 0x10423C)
    COUNT(2);
    cpu.a[7] += 8;
    Record{cpu.a[3]}.set(fx::flags, Record{cpu.a[3]}.get(fx::flags) | fx::flag_queued);
  LABEL(0x104270)
    COUNT(2);
    push_long(0xFFFFFFFFu);
    CALL_ADDR(os9_sigmask_start, 0x104276)
    COUNT(5);
    cpu.a[7] += 4;
    set_d0(0);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_sound, 0x104196, 0x104212, 0x104220, 0x10422C, 0x10423C, 0x104270, 0x104276);

// stopsound(e): D7 the effect index, or -1 for all.
ROUTINE(stopsound, 0x104292, 0x10433C) {
  BEGIN(stopsound)
    COUNT(4);
    link(6, 0);
    movem_push(kD7);
    push_long(1);
    CALL_ADDR(os9_sigmask_start, 0x1042A0)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] = frame_arg(0);
    if (cpu.d[7] == 0xFFFFFFFFu) {
      COUNT(2);
      if (current_effect.get() != 0) {
        COUNT(3);
        clear_effect_bits(current_effect.get());
        current_effect.set(0);
      }
    } else {
      // The entry being mixed starts again from its first sector once it is queued anew;
      // its flags stay.
      COUNT(5);
      const uint32_t e = sound_effect_table.address() + uint32_t(22 * int32_t(int16_t(cpu.d[7])));
      if (current_effect.get() == e) current_effect.set(0);
    }
  LABEL(0x1042E0)
    COUNT(2);
    push_long(sound_request_queue.address());
    CALL(list_pop_head, 0x1042EA)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) {
      COUNT(3);
      cpu.a[0] = cpu.d[0];
      clear_effect_bits(cpu.a[0]);
      BACK_EDGE(0x1042E0);
    }
    COUNT(2);
    push_long(0xFFFFFFFFu);
    CALL_ADDR(os9_sigmask_start, 0x104302)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(stopsound, 0x1042A0, 0x1042E0, 0x1042EA, 0x104302);
