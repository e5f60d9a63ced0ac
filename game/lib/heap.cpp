// The library's heap: a circular first-fit free list of 8-byte units with a rover, a static
// arena for the first requests, growth by system memory in 4,096-byte steps, a table of the
// system segments, merging of neighbours and the return of wholly free segments.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// It takes the place of the link, so one long tells a used block from a free one.
// insert_free_block overwrites it, and a second lib_free of the same address then finds no mark.
constexpr uint32_t kMagic = 0x8765ABCD;  // marks an allocated block
// A block's header: the next free block (or the mark) and its size in 8-byte units.
uint32_t next_of(uint32_t b) { return Record{b}.get(heap_block::next); }
// The units include the 8-byte header, so b + size_of(b) * 8 is the first address past the block.
uint32_t size_of(uint32_t b) { return Record{b}.get(heap_block::units); }
void set_next(uint32_t b, uint32_t v) { Record{b}.set(heap_block::next, v); }
void set_size(uint32_t b, uint32_t v) { Record{b}.set(heap_block::units, v); }
// A segment table entry: the segment's start and its size in units.
uint32_t seg_start(uint32_t e) { return Record{e}.get(heap_segment::start); }
// An entry whose start is 0 is unused.
uint32_t seg_units(uint32_t e) { return Record{e}.get(heap_segment::units); }
void set_seg(uint32_t e, uint32_t start, uint32_t units) {
  Record{e}.set(heap_segment::start, start);
  Record{e}.set(heap_segment::units, units);
}
// The segment table is walked from its last entry down to its first.
uint32_t table_low() { return heap_segment_table.address(0); }
uint32_t table_high() { return heap_segment_table.address(heap_segment_table.count - 1); }
}  // namespace

// lib_malloc(bytes): D7 bytes, D6 units, A3 prev, A4 block.
ROUTINE(lib_malloc, 0x11EDBA, 0x11EE44) {
  // Searches once round the list, beginning after the rover. A full round without a fit calls
  // heap_grow and goes on searching; a request for 0 bytes or a failed growth gives 0.
  BEGIN(lib_malloc)
    COUNT(4);
    movem_push(kD6D7A3A4);
    cpu.d[7] = movem_arg(0, kD6D7A3A4);
    if (cpu.d[7] == 0) {
      COUNT(3);
      set_d0(0);
      movem_pop(kD6D7A3A4);
      RTS();
    }
    COUNT(5);
    // Rounds up to whole units and adds one for the header: 8 bytes need 2 units, 9 bytes need 3.
    cpu.d[6] = ((cpu.d[7] + 7) >> 3) + 1;
    // A rover of 0 marks the first request. The arena gets its header of 128 units, 1,024 bytes,
    // and a link back to the sentinel; the sentinel's own link is not written here and is relied
    // on below.
    if (heap_rover.get() == 0) {
      COUNT(4);
      heap_rover.set(heap_sentinel.address());
      set_next(heap_static_arena.address(), heap_sentinel.address());
      set_size(heap_static_arena.address(), 128);
    }
    COUNT(2);
    cpu.a[3] = heap_rover.get();
    cpu.a[4] = next_of(cpu.a[3]);
  LABEL(0x11EDF4)
    COUNT(3);
    if (size_of(cpu.a[4]) >= cpu.d[6]) GOTO(0x11EE10);
    COUNT(2);
    // The search began just after the rover, so arriving at it without a fit means that every free
    // block has been looked at.
    if (cpu.a[4] != heap_rover.get()) GOTO(0x11EE06);
    COUNT(2);
    push_long(cpu.d[6]);
    CALL(heap_grow, 0x11EE00)
    COUNT(3);
    cpu.a[7] += 4;
    // This is the rover, which insert_free_block left on the new block's predecessor, or on the
    // joined block if the two merged. Stepping on meets the new space next, or at the end of the
    // round when merged.
    cpu.a[4] = cpu.d[0];
    if (cpu.d[0] == 0) {
      COUNT(2);
      set_d0(0);
      movem_pop(kD6D7A3A4);
      RTS();
    }
  LABEL(0x11EE06)
    COUNT(3);
    cpu.a[3] = cpu.a[4];
    cpu.a[4] = next_of(cpu.a[4]);
    BACK_EDGE(0x11EDF4);
  LABEL(0x11EE10)
    COUNT(3);
    // An exact fit leaves the list. Otherwise the tail is cut off, so the free block keeps its
    // address and link: 3 units out of 128 leave 125, and the new block begins 1,000 bytes in.
    if (size_of(cpu.a[4]) == cpu.d[6]) {
      COUNT(1);
      set_next(cpu.a[3], next_of(cpu.a[4]));
    } else {
      COUNT(4);
      set_size(cpu.a[4], size_of(cpu.a[4]) - cpu.d[6]);
      cpu.a[4] += size_of(cpu.a[4]) * 8;
      set_size(cpu.a[4], cpu.d[6]);
    }
    COUNT(5);
    // This destroys the link, so it has to come after the unlinking that reads it.
    set_next(cpu.a[4], kMagic);
    // The predecessor is still in the list even if the block itself has left it.
    heap_rover.set(cpu.a[3]);
    set_d0(cpu.a[4] + 8);
    movem_pop(kD6D7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_malloc, 0x11EDF4, 0x11EE00, 0x11EE06, 0x11EE10);

// heap_grow(units): D7 units asked, then granted; A3 the new segment.
ROUTINE(heap_grow, 0x11ED3C, 0x11EDBA) {
  // Turns system memory into a marked block, records it as a segment and then frees it like any
  // other, so linking and merging are left to insert_free_block.
  BEGIN(heap_grow)
    COUNT(7);
    link(6, 0);
    movem_push(kD7A3A4);
    // Rounds up to 512 units: a request for 3 asks for 4,096 bytes, one for 513 asks for 8,192.
    cpu.d[7] = (frame_arg(0) + 511) & ~511u;
    push_long(cpu.d[7] * 8);
    CALL(heap_sysmem_request, 0x11ED60)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(1);
      set_d0(0);
      GOTO(0x11EDB0);
    }
    COUNT(6);
    cpu.a[3] = cpu.d[0];
    // The block takes the size granted, not the size asked, so nothing of a larger grant is lost.
    cpu.d[7] = heap_granted_size.get() >> 3;
    set_next(cpu.a[3], kMagic);
    set_size(cpu.a[3], cpu.d[7]);
    push_long(cpu.a[3]);
    CALL(record_heap_segment, 0x11ED8A)
    COUNT(2);
    cpu.a[7] += 4;
    // Without a table entry lib_free could not recognise blocks of this segment, so the memory
    // goes straight back and the growth fails.
    if (cpu.d[0] != 0) GOTO(0x11EDA0);
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(heap_granted_size.get());
    CALL(heap_sysmem_return, 0x11ED9A)
    COUNT(2);
    cpu.a[7] += 8;
    set_d0(0);
    GOTO(0x11EDB0);
  LABEL(0x11EDA0)
    COUNT(2);
    push_long(cpu.a[3] + 8);
    CALL(insert_free_block, 0x11EDAA)
    COUNT(2);
    cpu.a[7] += 4;
    set_d0(heap_rover.get());
  LABEL(0x11EDB0)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(heap_grow, 0x11ED60, 0x11ED8A, 0x11ED9A, 0x11EDA0, 0x11EDAA, 0x11EDB0);

// record_heap_segment(header): an empty entry, or one the segment adjoins.
ROUTINE(record_heap_segment, 0x11ECD8, 0x11ED3C) {
  // Takes the first fitting entry from the top, so an empty one wins over an adjoining one further
  // down. Returns the header's address, or 0 when no entry fits.
  BEGIN(record_heap_segment)
    COUNT(5);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.d[0] = size_of(cpu.a[3]);
    cpu.a[4] = table_high();
  LABEL(0x11ECE6)
    COUNT(2);
    if (cpu.a[4] < table_low()) {
      COUNT(3);
      set_d0(0);
      movem_pop(kA3A4);
      RTS();
    }
    {
      COUNT(6);
      const uint32_t start = seg_start(cpu.a[4]), size = seg_units(cpu.a[4]);
      bool taken = true;
      if (start == 0) {
        set_seg(cpu.a[4], cpu.a[3], cpu.d[0]);
      } else if (start == cpu.a[3] + cpu.d[0] * 8) {
        // The new segment ends where this one starts, so the start moves down: 512 units at
        // 0x10000 joined to a segment at 0x11000 make it start at 0x10000.
        set_seg(cpu.a[4], cpu.a[3], size + cpu.d[0]);
      } else if (start + size * 8 == cpu.a[3]) {
        set_seg(cpu.a[4], start, size + cpu.d[0]);
      } else {
        taken = false;
      }
      if (taken) {
        COUNT(3);
        set_d0(cpu.a[3]);
        movem_pop(kA3A4);
        RTS();
      }
    }
    COUNT(1);
    cpu.a[4] -= 8;
    BACK_EDGE(0x11ECE6);
  END
}
REGISTER_ROUTINE(record_heap_segment, 0x11ECE6);

// lib_free(address): only marked blocks of the arena or a recorded segment.
ROUTINE(lib_free, 0x11EE44, 0x11EE7E) {
  // An address of 0, a heap not yet used and an unmarked block are quietly ignored. Segments are
  // looked at only when insert_free_block reports a block that reaches the release threshold.
  BEGIN(lib_free)
    COUNT(5);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    if (heap_rover.get() == 0 || cpu.a[3] == 0) GOTO(0x11EE78);
    COUNT(1);
    push_long(cpu.a[3]);
    CALL(in_heap_segment, 0x11EE5C)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x11EE78);
    push_long(cpu.a[3]);
    CALL(insert_free_block, 0x11EE68)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x11EE78);
    push_long(cpu.d[0]);
    CALL(release_free_segments, 0x11EE76)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11EE78)
    COUNT(2);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_free, 0x11EE5C, 0x11EE68, 0x11EE76, 0x11EE78);

// insert_free_block(address): A4 = the block, A3 walks from the heap_rover.
ROUTINE(insert_free_block, 0x11EE7E, 0x11EF1C) {
  BEGIN(insert_free_block)
    COUNT(5);
    link(6, -4);
    movem_push(kA3A4);
    cpu.a[4] = frame_arg(0) - 8;
    cpu.a[3] = heap_rover.get();
  LABEL(0x11EE96)
    {
      COUNT(6);
      const uint32_t p = cpu.a[3], n = next_of(p), b = cpu.a[4];
      const bool between = p < b && b < n;
      // The list runs upwards by address and turns back once, from its highest block to its
      // lowest. A block above the one or below the other belongs at that turn, as does any block
      // when the list holds a single one.
      const bool at_wrap = p >= n && (b > p || b < n);
      if (!between && !at_wrap) {
        cpu.a[3] = n;
        BACK_EDGE(0x11EE96);
      }
    }
    COUNT(12);
    {
      const uint32_t p = cpu.a[3], b = cpu.a[4], n = next_of(p);
      // The following block is joined first, so that the second step passes on the combined size
      // and link: 4, 3 and 5 units in a row become 8, then 12.
      if (b + size_of(b) * 8 == n) {
        set_size(b, size_of(b) + size_of(n));
        set_next(b, next_of(n));
      } else {
        set_next(b, n);
      }
      if (p + size_of(p) * 8 == b) {
        set_size(p, size_of(p) + size_of(b));
        set_next(p, next_of(b));
        local(-4).set(p);
      } else {
        set_next(p, b);
        local(-4).set(b);
      }
      heap_rover.set(p);
      const uint32_t r = local(-4).get();
      set_d0(size_of(r) >= heap_release_threshold.get() ? r : 0);
    }
    // Points the stack at the two saved registers, below the 4 bytes of locals: 4 + 8 = 12.
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(kA3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(insert_free_block, 0x11EE96);

// in_heap_segment(address): 1 for a marked block inside the arena or a recorded segment.
ROUTINE(in_heap_segment, 0x11EF1C, 0x11EF8A) {
  BEGIN(in_heap_segment)
    COUNT(6);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    // The arena is taken to reach up to the segment table, so the two must keep this order in
    // memory.
    if (cpu.a[3] >= heap_static_arena.address() && cpu.a[3] < table_low()) GOTO(0x11EF76);
    COUNT(1);
    cpu.a[4] = table_high();
  LABEL(0x11EF4E)
    COUNT(2);
    if (cpu.a[4] < table_low()) {
      COUNT(3);
      set_d0(0);
      movem_pop(kA3A4);
      RTS();
    }
    {
      COUNT(5);
      const uint32_t start = seg_start(cpu.a[4]), size = seg_units(cpu.a[4]);
      if (start != 0 && start <= cpu.a[3] && cpu.a[3] <= start + size * 8) GOTO(0x11EF76);
    }
    COUNT(1);
    cpu.a[4] -= 8;
    BACK_EDGE(0x11EF4E);
  LABEL(0x11EF76)
    COUNT(4);
    set_d0(next_of(cpu.a[3] - 8) == kMagic ? 1 : 0);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(in_heap_segment, 0x11EF4E, 0x11EF76);

// release_free_segments(block): A3 the block, A4 the table entry; remainder at A6-4, the
// walk's first entry at A6-8.
ROUTINE(release_free_segments, 0x11EF8A, 0x11F0A0) {
  // Looks for a segment that starts with the block and is wholly covered by it, takes it out of
  // the list, returns it to the system and repeats this for the remainder.
  BEGIN(release_free_segments)
    COUNT(6);
    link(6, -8);
    movem_push(kA3A4);
    cpu.a[3] = frame_arg(0);
    // Starts at the entry where a block was last found inside a segment, wraps at the low end and
    // stops on coming back.
    cpu.a[4] = heap_segment_cursor.get();
    local(-8).set(cpu.a[4]);
  LABEL(0x11EF9C)
    {
      COUNT(8);
      const uint32_t b = cpu.a[3], start = seg_start(cpu.a[4]), size = seg_units(cpu.a[4]);
      // A block ending before its segment does cannot free it, so the walk ends here.
      if (b >= start && b + size_of(b) * 8 < start + size * 8) {
        COUNT(1);
        heap_segment_cursor.set(cpu.a[4]);
        GOTO(0x11F074);
      }
      if (b == start && size_of(b) >= size) GOTO(0x11EFE0);
    }
    COUNT(4);
    cpu.a[4] -= 8;
    if (cpu.a[4] < table_low()) cpu.a[4] = table_high();
    if (cpu.a[4] != local(-8).get()) BACK_EDGE(0x11EF9C);
    GOTO(0x11F074);
  LABEL(0x11EFE0)
    // The predecessor of the block in the free list.
    COUNT(2);
    cpu.a[0] = heap_rover.get();
  LABEL(0x11EFEA)
    COUNT(3);
    // The links go one way, so the predecessor is found by going round; the block must be in the
    // list or this would not end.
    if (next_of(cpu.a[0]) != cpu.a[3]) {
      cpu.a[0] = next_of(cpu.a[0]);
      BACK_EDGE(0x11EFEA);
    }
    {
      COUNT(12);
      const uint32_t q = cpu.a[0], b = cpu.a[3], seg = seg_units(cpu.a[4]);
      // The rover must not stay on memory that is about to go back.
      if (b == heap_rover.get()) heap_rover.set(q);
      if (size_of(b) == seg) {
        set_next(q, next_of(b));
        local(-4).set(0);
      } else {
        // The remainder gets its own header while the old one can still be read: 1,536 units less
        // a 512-unit segment leave 1,024, starting 4,096 bytes on.
        const uint32_t r = b + seg * 8;
        set_next(q, r);
        set_size(r, size_of(b) - seg);
        set_next(r, next_of(b));
        local(-4).set(r);
      }
      push_long(b);
      push_long(seg * 8);
    }
    CALL(heap_sysmem_return, 0x11F050)
    COUNT(5);
    cpu.a[7] += 8;
    // Empties the entry, so that record_heap_segment can use it again.
    set_seg(cpu.a[4], 0, 0);
    if (local(-4).get() == 0) GOTO(0x11F074);
    COUNT(1);
    // The remainder is tried whatever its size; the threshold applied only to the block that
    // lib_free passed in.
    push_long(local(-4).get());
    CALL(release_free_segments, 0x11F070)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11F074)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 16;
    movem_pop(kA3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(release_free_segments, 0x11EF9C, 0x11EFE0, 0x11EFEA, 0x11F050, 0x11F070, 0x11F074);
