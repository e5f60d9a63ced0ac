// The intro module's heap: a next-fit allocator over a circular free list in ascending address
// order, with a zero-size sentinel and a rover, grown by system memory in segments that are
// kept in a list of their own (highest first) to check frees and to give whole free segments
// back. Sizes count in 8-byte units; every comparison is unsigned and sums wrap at 32 bits.
#include "intro/intro_records.h"
#include "intro/intro_steps.h"

namespace {
namespace block = bumper_heap_block;
namespace segment = bumper_heap_segment;

uint32_t next_of(uint32_t b) { return Record{b}.get(block::next); }
uint32_t units_of(uint32_t b) { return Record{b}.get(block::units); }
void set_next(uint32_t b, uint32_t v) { Record{b}.set(block::next, v); }
void set_units(uint32_t b, uint32_t v) { Record{b}.set(block::units, v); }
// LSL.L #3 and LSR.L #3: units to bytes and back.
uint32_t bytes_of_units(uint32_t units) { return op_lsl_l(units, 3); }
uint32_t units_of_bytes(uint32_t bytes) { return op_lsr_l(bytes, 3); }
// The first byte after a block.
uint32_t end_of(uint32_t b) { return b + bytes_of_units(units_of(b)); }
// A segment's header.
uint32_t segment_next(uint32_t s) { return Record{s}.get(segment::next); }
uint32_t segment_units(uint32_t s) { return Record{s}.get(segment::units); }
void set_segment_next(uint32_t s, uint32_t v) { Record{s}.set(segment::next, v); }
void set_segment_units(uint32_t s, uint32_t v) { Record{s}.set(segment::units, v); }
uint32_t segment_end(uint32_t s) { return s + bytes_of_units(segment_units(s)); }

// The largest request whose units, with a segment header's, still make a 32-bit byte count.
constexpr uint32_t kLargestRequest = 0xFFFFFFE8u;

constexpr uint16_t kMallocSaved = regs_d(2, 2) | regs_a(0, 0);
constexpr uint16_t kFreeSaved = regs_d(1, 1) | regs_a(0, 0);
constexpr uint16_t kSearchSaved = regs_d(2, 2) | regs_a(0, 1);
constexpr uint16_t kGrowSaved = regs_d(1, 2) | regs_a(0, 0);
constexpr uint16_t kInsertSaved = regs_d(1, 1) | regs_a(0, 2);
constexpr uint16_t kReleaseSaved = regs_d(1, 2) | regs_a(0, 0);
constexpr uint16_t kInSegmentSaved = regs_d(2, 2) | regs_a(0, 0);
constexpr uint16_t kMergeSaved = regs_d(2, 2) | regs_a(0, 2);
constexpr uint16_t kTrimSaved = regs_d(1, 1) | regs_a(0, 2);

// The routine's end: MOVEM back, UNLK A5, RTS.
void leave(uint16_t saved) {
  movem_pop(saved);
  unlk_a5();
}
}  // namespace

// bumper_malloc(bytes): D2 the bytes, A0 the block.
ROUTINE(bumper_malloc, 0xE1E2E, 0xE203A) {
  BEGIN(bumper_malloc)
    COUNT(5);
    link_a5();
    movem_push(kMallocSaved);
    cpu.d[2] = cpu.d[0];
    if (cpu.d[2] == 0) goto none;
    // A size whose units would wrap is refused, not handed out as a tiny block.
    COUNT(2);
    if (cpu.d[2] > kLargestRequest) goto none;
    COUNT(2);
    cpu.d[0] = cpu.d[2] + 8;
    CALL(bumper_heap_search, 0xE1E4A)
    COUNT(2);
    cpu.a[0] = cpu.d[0];
    if (cpu.a[0] == 0) goto none;
    COUNT(5);
    set_units(cpu.a[0], units_of_bytes(cpu.d[2] + 15));
    set_next(cpu.a[0], heap_block_magic);
    set_result(cpu.a[0] + 8);
    goto out;
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kMallocSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_malloc, 0xE1E4A);

// bumper_free(pointer): A0 the block's header. Only an even pointer whose header holds the
// magic goes on to the release, which checks that it lies in a segment.
ROUTINE(bumper_free, 0xE2070, 0xE215A) {
  BEGIN(bumper_free)
    COUNT(5);
    link_a5();
    movem_push(kFreeSaved);
    cpu.a[0] = cpu.d[0];
    if (cpu.a[0] == 0) goto out;
    COUNT(2);
    if (cpu.a[0] & 1) goto out;
    COUNT(3);
    cpu.a[0] -= 8;
    if (next_of(cpu.a[0]) != heap_block_magic) goto out;
    COUNT(4);
    cpu.d[0] = cpu.a[0];
    cpu.d[1] = bytes_of_units(units_of(cpu.a[0]));
    CALL(bumper_heap_release, 0xE2098)
  out:
    COUNT(3);
    leave(kFreeSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_free, 0xE2098);

// bumper_heap_search(bytes): D2 the units needed, A0 the previous block, A1 the current one.
ROUTINE(bumper_heap_search, 0xE1D84, 0xE1DEA) {
  BEGIN(bumper_heap_search)
    COUNT(6);
    link_a5();
    movem_push(kSearchSaved);
    cpu.d[2] = units_of_bytes(cpu.d[0] + 7);
    if (bumper_heap_rover.get() != 0) goto search;
    COUNT(1);
    CALL(bumper_heap_sysvalue, 0xE1D98)
  search:
    COUNT(1);
    cpu.a[0] = bumper_heap_rover.get();
  LABEL(0xE1D9E)
    COUNT(3);
    cpu.a[1] = next_of(cpu.a[0]);
    if (units_of(cpu.a[1]) >= cpu.d[2]) goto found;
    COUNT(2);
    if (cpu.a[1] == bumper_heap_rover.get()) {
      // A whole pass without a fit: grow.
      COUNT(1);
      cpu.d[0] = cpu.d[2];
      CALL(bumper_heap_grow, 0xE1DB2)
      COUNT(2);
      if (cpu.d[0] == 0) goto out;
      COUNT(2);
      cpu.a[0] = cpu.d[0];
      BACK_EDGE(0xE1D9E);
    }
    COUNT(2);
    cpu.a[0] = cpu.a[1];
    BACK_EDGE(0xE1D9E);
  found:
    COUNT(2);
    if (units_of(cpu.a[1]) == cpu.d[2]) {
      COUNT(1);
      set_next(cpu.a[0], next_of(cpu.a[1]));
    } else {
      // The upper end of the block; its header is the caller's to write.
      COUNT(4);
      set_units(cpu.a[1], units_of(cpu.a[1]) - cpu.d[2]);
      cpu.a[1] = end_of(cpu.a[1]);
    }
    COUNT(2);
    bumper_heap_rover.set(cpu.a[0]);
    set_result(cpu.a[1]);
  out:
    COUNT(3);
    leave(kSearchSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_search, 0xE1D98, 0xE1D9E, 0xE1DB2);

// bumper_heap_sysvalue(): the heap's start: the rover on the sentinel, and the thresholds
// from the module's default or the system value 0x7C divided by 8, whichever is larger.
ROUTINE(bumper_heap_sysvalue, 0xE1DEA, 0xE1E2E) {
  BEGIN(bumper_heap_sysvalue)
    COUNT(4);
    link_a5();
    push_long(cpu.d[1]);
    bumper_heap_rover.set(bumper_heap_base.address());
    // The distant call's distance load is the fourth instruction of the next block.
    COUNT(4);
    cpu.d[0] = 0x7C;
    cpu.d[1] = 4;
    CALL_ADDR(bumper_os9_getsys_start, 0xE1E00)
    // A signed division by 8, truncated: a failed read (-1) counts as 0.
    COUNT(2);
    if (int32_t(cpu.d[0]) < 0) {
      COUNT(1);
      cpu.d[0] += 7;
    }
    COUNT(3);
    cpu.d[0] = op_asr_l(cpu.d[0], 3);
    if (cpu.d[0] > bumper_heap_units.get()) {
      COUNT(1);
      bumper_heap_units.set(cpu.d[0]);
    }
    COUNT(6);
    bumper_trim_units.set(bumper_heap_units.get());
    bumper_grow_units.set(bumper_heap_units.get());
    cpu.d[1] = frame_slot(-4).get();
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_sysvalue, 0xE1E00);

// bumper_heap_grow(units): D2 the units asked for, A0 the new segment.
ROUTINE(bumper_heap_grow, 0xE1D2C, 0xE1D84) {
  BEGIN(bumper_heap_grow)
    COUNT(6);
    link_a5();
    movem_push(kGrowSaved);
    cpu.d[2] = cpu.d[0] + 1;
    if (cpu.d[2] < bumper_grow_units.get()) {
      COUNT(1);
      cpu.d[2] = bumper_grow_units.get();
    }
    COUNT(3);
    cpu.d[0] = bytes_of_units(cpu.d[2]);
    CALL_ADDR(bumper_os9_sysmem_request_start, 0xE1D4C)
    COUNT(2);
    if (cpu.d[0] == 0xFFFFFFFFu) goto none;
    // The system may grant more than was asked: the segment is what it granted.
    COUNT(4);
    cpu.a[0] = cpu.d[0];
    set_segment_units(cpu.a[0], units_of_bytes(bumper_granted_size.get()));
    CALL(bumper_heap_insert, 0xE1D60)
    COUNT(5);
    cpu.d[0] = cpu.a[0] + 8;
    cpu.d[1] = bumper_granted_size.get() - 8;
    CALL(bumper_heap_merge, 0xE1D74)
    COUNT(1);
    set_result(bumper_heap_rover.get());
    goto out;
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kGrowSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_grow, 0xE1D4C, 0xE1D60, 0xE1D74);

// bumper_heap_insert(segment): A0 the new segment, A1 the field that holds the current one,
// A2 the current one. A segment it touches absorbs it (the one above first) or is absorbed.
ROUTINE(bumper_heap_insert, 0xE1C9E, 0xE1D2C) {
  BEGIN(bumper_heap_insert)
    COUNT(5);
    link_a5();
    movem_push(kInsertSaved);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = bumper_segment_list.address();
    cpu.a[2] = read32(cpu.a[1]);
  LABEL(0xE1CB0)
    COUNT(2);
    if (cpu.a[2] == 0) goto last;
    COUNT(4);
    if (segment_end(cpu.a[0]) == cpu.a[2]) {
      // The current one lies right above: the new one takes its place and its size, and the
      // old header becomes free memory.
      COUNT(8);
      write32(cpu.a[1], cpu.a[0]);
      set_segment_next(cpu.a[0], segment_next(cpu.a[2]));
      set_segment_units(cpu.a[0], segment_units(cpu.a[0]) + segment_units(cpu.a[2]));
      cpu.d[0] = cpu.a[2];
      cpu.d[1] = 8;
      CALL(bumper_heap_merge, 0xE1CDA)
      goto out;
    }
    COUNT(4);
    if (segment_end(cpu.a[2]) == cpu.a[0]) {
      // The current one lies right below: it grows, and the new header becomes free memory.
      COUNT(5);
      set_segment_units(cpu.a[2], segment_units(cpu.a[2]) + segment_units(cpu.a[0]));
      cpu.d[0] = cpu.a[0];
      cpu.d[1] = 8;
      CALL(bumper_heap_merge, 0xE1CF6)
      goto out;
    }
    COUNT(2);
    if (cpu.a[2] < cpu.a[0]) {
      COUNT(3);
      write32(cpu.a[1], cpu.a[0]);
      set_segment_next(cpu.a[0], cpu.a[2]);
      goto out;
    }
    COUNT(3);
    cpu.a[1] = cpu.a[2];
    cpu.a[2] = segment_next(cpu.a[2]);
    BACK_EDGE(0xE1CB0);
  last:
    COUNT(2);
    write32(cpu.a[1], cpu.a[0]);
    set_segment_next(cpu.a[0], 0);
  out:
    COUNT(3);
    leave(kInsertSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_insert, 0xE1CB0, 0xE1CDA, 0xE1CF6);

// bumper_heap_release(block, bytes): A0 the block, D2 its length.
ROUTINE(bumper_heap_release, 0xE203A, 0xE2070) {
  BEGIN(bumper_heap_release)
    COUNT(5);
    link_a5();
    movem_push(kReleaseSaved);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = cpu.d[1];
    CALL(bumper_in_heap_segment, 0xE204C)
    COUNT(2);
    if (cpu.d[0] == 0) goto out;
    COUNT(3);
    cpu.d[0] = cpu.a[0];
    cpu.d[1] = cpu.d[2];
    CALL(bumper_heap_merge, 0xE205A)
    COUNT(2);
    if (cpu.d[0] == 0) goto out;
    CALL(bumper_heap_trim, 0xE2066)
  out:
    COUNT(3);
    leave(kReleaseSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_release, 0xE204C, 0xE205A, 0xE2066);

// bumper_in_heap_segment(address, bytes): D2 the region's end, A0 the segment. The walk
// goes on to the end of the list unless a segment holds the region.
ROUTINE(bumper_in_heap_segment, 0xE21EA, 0xE22BC) {
  BEGIN(bumper_in_heap_segment)
    COUNT(5);
    link_a5();
    movem_push(kInSegmentSaved);
    if (bumper_heap_rover.get() == 0) goto none;
    COUNT(2);
    if (cpu.d[0] == 0) goto none;
    COUNT(2);
    if (cpu.d[0] & 1) goto none;
    COUNT(5);
    cpu.d[2] = cpu.d[0] + ((cpu.d[1] + 7) & ~7u);
    cpu.a[0] = bumper_segment_list.get();
  LABEL(0xE2212)
    COUNT(2);
    if (cpu.a[0] == 0) goto none;
    COUNT(2);
    if (cpu.d[0] > cpu.a[0]) {
      COUNT(3);
      if (segment_end(cpu.a[0]) >= cpu.d[2]) {
        COUNT(1);
        set_result(1);
        goto out;
      }
    }
    COUNT(2);
    cpu.a[0] = segment_next(cpu.a[0]);
    BACK_EDGE(0xE2212);
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kInSegmentSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_in_heap_segment, 0xE2212);

// bumper_heap_merge(address, bytes): D2 the units, A0 the new free block, A1 the block it
// follows, A2 the block that results. Returns that block when it may fill a segment.
ROUTINE(bumper_heap_merge, 0xE215A, 0xE21EA) {
  BEGIN(bumper_heap_merge)
    COUNT(7);
    link_a5();
    movem_push(kMergeSaved);
    cpu.d[2] = units_of_bytes(cpu.d[1] + 7);
    cpu.a[0] = cpu.d[0];
    cpu.a[2] = cpu.a[0];
    cpu.a[1] = bumper_heap_rover.get();
  LABEL(0xE216E)
    // The place: right after the block below, or after the highest for one past either end.
    COUNT(2);
    if (cpu.a[0] > cpu.a[1]) {
      COUNT(2);
      if (cpu.a[0] < next_of(cpu.a[1])) goto place;
    } else {
      COUNT(2);
      if (cpu.a[0] >= next_of(cpu.a[1])) goto advance;
    }
    COUNT(2);
    if (cpu.a[1] >= next_of(cpu.a[1])) goto place;
  advance:
    COUNT(2);
    cpu.a[1] = next_of(cpu.a[1]);
    BACK_EDGE(0xE216E);
  place:
    COUNT(4);
    if (cpu.a[0] + bytes_of_units(cpu.d[2]) == next_of(cpu.a[1])) {
      COUNT(4);
      set_units(cpu.a[0], cpu.d[2] + units_of(next_of(cpu.a[1])));
      set_next(cpu.a[0], next_of(next_of(cpu.a[1])));
    } else {
      COUNT(2);
      set_units(cpu.a[0], cpu.d[2]);
      set_next(cpu.a[0], next_of(cpu.a[1]));
    }
    COUNT(3);
    if (end_of(cpu.a[1]) == cpu.a[0]) {
      COUNT(4);
      set_units(cpu.a[1], units_of(cpu.a[1]) + units_of(cpu.a[0]));
      set_next(cpu.a[1], next_of(cpu.a[0]));
      cpu.a[2] = cpu.a[1];
    } else {
      COUNT(1);
      set_next(cpu.a[1], cpu.a[0]);
    }
    // A threshold of 0 lets no block qualify: 0 - 1 wraps.
    COUNT(5);
    bumper_heap_rover.set(cpu.a[1]);
    set_result(units_of(cpu.a[2]) >= bumper_trim_units.get() - 1 ? cpu.a[2] : 0);
    COUNT(3);
    leave(kMergeSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_merge, 0xE216E);

// bumper_heap_trim(block): A0 the free block, A1 the field that holds the current segment,
// then the block before A0 in the free list; A2 the current segment. A block that fills its
// segment gives the segment back.
ROUTINE(bumper_heap_trim, 0xE22BC, 0xE243E) {
  BEGIN(bumper_heap_trim)
    COUNT(5);
    link_a5();
    movem_push(kTrimSaved);
    cpu.a[0] = cpu.d[0];
    // Right after a segment's header, and one unit smaller than the segment.
    if (segment_units(cpu.a[0] - 8) != units_of(cpu.a[0]) + 1) goto out;
    COUNT(1);
    cpu.a[1] = bumper_segment_list.address();
  LABEL(0xE22D4)
    COUNT(2);
    cpu.a[2] = read32(cpu.a[1]);
    if (cpu.a[2] == 0) goto out;
    COUNT(2);
    if (cpu.a[2] != cpu.a[0] - 8) {
      COUNT(1);
      cpu.a[1] = cpu.a[2];
      BACK_EDGE(0xE22D4);
    }
    // Out of the segment list, then out of the free list.
    COUNT(3);
    write32(cpu.a[1], segment_next(cpu.a[2]));
    cpu.a[1] = bumper_heap_rover.get();
  LABEL(0xE22F0)
    COUNT(2);
    if (next_of(cpu.a[1]) != cpu.a[0]) {
      COUNT(1);
      cpu.a[1] = next_of(cpu.a[1]);
      BACK_EDGE(0xE22F0);
    }
    COUNT(2);
    if (bumper_heap_rover.get() == cpu.a[0]) {
      COUNT(1);
      bumper_heap_rover.set(cpu.a[1]);
    }
    COUNT(6);
    set_next(cpu.a[1], next_of(cpu.a[0]));
    cpu.d[0] = bytes_of_units(segment_units(cpu.a[2]));
    cpu.d[1] = cpu.a[2];
    CALL_ADDR(bumper_os9_sysmem_return_start, 0xE2316)
  out:
    COUNT(3);
    leave(kTrimSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_heap_trim, 0xE22D4, 0xE22F0, 0xE2316);
