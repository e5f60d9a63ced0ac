// check_enemy_combat is one 68000 routine written in sections: the frame (its head, the slot
// loop and the kind dispatch, and the end of slot with the loop's tail) and the kind handlers.
// Each section is its own translated routine over its own range; control passes between them
// as the 68000 jumps, through the main loop (JUMP), and every kind handler leaves by a jump to
// the end of slot. What they share lives where the 68000 keeps it: the registers below and
// the frame's locals, so every section includes this header.
#pragma once
#include <cstdint>

#include "game/common/views.h"
#include "game/globals.h"
#include "game/records.h"
#include "runtime/core/routine.h"

namespace enemy_combat {

// A section's range [start, end) in the module's code.
struct Span {
  uint32_t start, end;
};
inline constexpr Span kFrameHead{0x1053A0, 0x1054FC};  // once per call, the slot steps, the dispatch
inline constexpr Span kKindA{0x1054FC, 0x105B20};
inline constexpr Span kKindB{0x105B20, 0x105F02};
inline constexpr Span kKindC{0x105F02, 0x1060BC};  // the head and its state dispatch
inline constexpr Span kKindCPatrol{0x1060BC, 0x106844};
inline constexpr Span kKindCAttack{0x106844, 0x106BDA};
inline constexpr Span kKindCDeparture{0x106BDA, 0x106D08};
inline constexpr Span kKindsDEF{0x106D08, 0x106F62};
inline constexpr Span kLoopTail{0x106F62, 0x106F7E};  // the end of slot and the loop's tail
// The frame's routine spans its head to its tail; the kind sections lie inside.
inline constexpr Span kFrame{kFrameHead.start, kLoopTail.end};

// Where the kind dispatch and the kind sections are entered.
inline constexpr uint32_t kKindAEntry = kKindA.start;
inline constexpr uint32_t kKindBEntry = kKindB.start;
inline constexpr uint32_t kKindCEntry = kKindC.start;
inline constexpr uint32_t kKindDEntry = kKindsDEF.start;
inline constexpr uint32_t kKindEEntry = 0x106E00;
inline constexpr uint32_t kKindFEntry = 0x106E20;
// Every kind handler ends its slot with a jump here: the hero's values are put back and the
// loop goes on with the next slot.
inline constexpr uint32_t kEndOfSlot = kLoopTail.start;

// The kind dispatch: seven signed words in the module's code, target = base + word, for the
// kind byte (definition +80) less one.
inline constexpr uint32_t kKindTable = 0x1054EA;
inline constexpr uint32_t kKindTableBase = 0x1054E8;
inline constexpr uint32_t kKindCount = 7;

inline constexpr uint32_t kFirstSlot = 1;
inline constexpr uint32_t kLastSlot = 20;

// Registers that hold the routine's values across every section, call and back-edge.
inline constexpr int kSlotD = 7;         // D7: the slot, 1-20
inline constexpr int kKindBaseA = 3;     // A3: the definition + 108 (enemy_definition::kind_base)
inline constexpr int kCombatStateA = 4;  // A4: combat_state, A5-14376
inline constexpr int kFrameA = 6;        // A6: the frame below

// LINK A6,#-28 and MOVEM.L D2-D7/A2-A4,-(A7) at the start; the RTS puts them back.
inline constexpr uint16_t kSavedRegisters = regs_d(2, 7) | regs_a(2, 4);

// The per-slot locals, as offsets from A6 (longs). Set when a live slot begins; the saved
// hero values are written back at the end of slot.
inline constexpr int32_t kDefinition = -4;       // the slot's enemy_definition
inline constexpr int32_t kKindAddress = -8;      // definition + 80, the kind byte
inline constexpr int32_t kBoxModeAddress = -12;  // definition + 81, the first box's mode byte
inline constexpr int32_t kBoxAddress = -16;      // definition + 84, the combat box
inline constexpr int32_t kSavedHeroX = -20;      // slot_x[0] as the slot began
inline constexpr int32_t kSavedHeroY = -24;      // slot_y[0] as the slot began
inline constexpr int32_t kSavedProtection = -28;  // protection_flag, zero-extended
inline constexpr int32_t kFrameSize = -28;

// The offsets of those fields from the definition.
inline constexpr uint32_t kKindByte = enemy_definition::combat_kind.offset;
inline constexpr uint32_t kBoxModeByte = enemy_definition::combat_box_mode.offset;
inline constexpr uint32_t kBox = enemy_definition::combat_box;

inline uint32_t local(int32_t offset) { return read32(cpu.a[kFrameA] + uint32_t(offset)); }
inline void set_local(int32_t offset, uint32_t value) { write32(cpu.a[kFrameA] + uint32_t(offset), value); }
// The slot's definition as the sections reach it, through A3: its fields are named from the
// definition's start (enemy_definition::kind_a, ...), A3 points 108 bytes in.
inline Record kind_definition() { return Record{cpu.a[kKindBaseA] - enemy_definition::kind_base}; }
// The slot's sprite_record and combat state, through D7.
inline Record slot_sprite() { return Record{sprite_records.at(cpu.d[kSlotD]).get()}; }
inline uint32_t slot_state() { return combat_state.at(cpu.d[kSlotD]).get(); }
// The frame's locals for the slot: the first box and its mode byte.
inline uint32_t box_address() { return local(kBoxAddress); }
inline uint32_t box_mode() { return read8(local(kBoxModeAddress)); }
// The hero jumping up or falling: the melee kinds hold their timers while it is in the air.
inline bool hero_in_the_air() {
  const Record hero = hero_sprite_record.at(0);
  return hero.get(sprite_record::jumping_up) != 0 || hero.get(sprite_record::jumping_down) != 0;
}

}  // namespace enemy_combat
