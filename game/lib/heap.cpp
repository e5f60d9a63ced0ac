// The library's heap: a circular first-fit free list of 8-byte units with a rover, a static
// arena for the first requests, growth by system memory in 4,096-byte steps, a table of the
// system segments, merging of neighbours and the return of wholly free segments.
#include "game/lib/lib_routines.h"

namespace {
constexpr uint32_t kMagic = 0x8765ABCD;
constexpr GlobalLong segment_cursor{-1660};
constexpr GlobalLong release_threshold{-1656};
constexpr GlobalLong rover{-1652};
constexpr int32_t kSentinel = -1648, kArena = -1640, kTableLow = -616, kTableHigh = -368;
uint32_t g(int32_t off) { return cpu.a[5] + uint32_t(off); }
uint32_t next_of(uint32_t b) { return read32(b); }
uint32_t size_of(uint32_t b) { return read32(b + 4); }
void set_next(uint32_t b, uint32_t v) { write32(b, v); }
void set_size(uint32_t b, uint32_t v) { write32(b + 4, v); }
void result(uint32_t v) {
  cpu.d[0] = v;
  flags_logic<4>(v);
}
constexpr uint16_t kA3A4 = regs_a(3, 4);
}  // namespace

// lib_malloc(bytes): D7 bytes, D6 units, A3 prev, A4 block.
ROUTINE(lib_malloc, 0x11EDBA, 0x11EE44) {
  BEGIN(lib_malloc)
    COUNT(4);
    movem_push(regs_d(6, 7) | kA3A4);
    cpu.d[7] = read32(cpu.a[7] + 20);
    if (cpu.d[7] == 0) {
      COUNT(3);
      result(0);
      movem_pop(regs_d(6, 7) | kA3A4);
      RTS();
    }
    COUNT(5);
    cpu.d[6] = ((cpu.d[7] + 7) >> 3) + 1;
    if (rover.get() == 0) {
      COUNT(4);
      rover.set(g(kSentinel));
      set_next(g(kArena), g(kSentinel));
      set_size(g(kArena), 128);
    }
    COUNT(2);
    cpu.a[3] = rover.get();
    cpu.a[4] = next_of(cpu.a[3]);
  LABEL(0x11EDF4)
    COUNT(3);
    if (size_of(cpu.a[4]) >= cpu.d[6]) GOTO(0x11EE10);
    COUNT(2);
    if (cpu.a[4] != rover.get()) GOTO(0x11EE06);
    COUNT(2);
    push_long(cpu.d[6]);
    CALL(heap_grow, 0x11EE00)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.a[4] = cpu.d[0];
    if (cpu.d[0] == 0) {
      COUNT(2);
      result(0);
      movem_pop(regs_d(6, 7) | kA3A4);
      RTS();
    }
  LABEL(0x11EE06)
    COUNT(3);
    cpu.a[3] = cpu.a[4];
    cpu.a[4] = next_of(cpu.a[4]);
    BACK_EDGE(0x11EDF4);
  LABEL(0x11EE10)
    COUNT(3);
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
    write32(cpu.a[4], kMagic);
    rover.set(cpu.a[3]);
    result(cpu.a[4] + 8);
    movem_pop(regs_d(6, 7) | kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_malloc, 0x11EDF4, 0x11EE00, 0x11EE06, 0x11EE10);

// heap_grow(units): D7 units asked, then granted; A3 the new segment.
ROUTINE(heap_grow, 0x11ED3C, 0x11EDBA) {
  BEGIN(heap_grow)
    COUNT(7);
    link(6, 0);
    movem_push(regs_d(7, 7) | kA3A4);
    cpu.d[7] = (frame_arg(0) + 511) & ~511u;
    push_long(cpu.d[7] * 8);
    CALL(heap_sysmem_request, 0x11ED60)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(1);
      result(0);
      GOTO(0x11EDB0);
    }
    COUNT(6);
    cpu.a[3] = cpu.d[0];
    cpu.d[7] = heap_granted_size.get() >> 3;
    write32(cpu.a[3], kMagic);
    set_size(cpu.a[3], cpu.d[7]);
    push_long(cpu.a[3]);
    CALL(record_heap_segment, 0x11ED8A)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x11EDA0);
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(heap_granted_size.get());
    CALL(heap_sysmem_return, 0x11ED9A)
    COUNT(2);
    cpu.a[7] += 8;
    result(0);
    GOTO(0x11EDB0);
  LABEL(0x11EDA0)
    COUNT(2);
    push_long(cpu.a[3] + 8);
    CALL(insert_free_block, 0x11EDAA)
    COUNT(2);
    cpu.a[7] += 4;
    result(rover.get());
  LABEL(0x11EDB0)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(regs_d(7, 7) | kA3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(heap_grow, 0x11ED60, 0x11ED8A, 0x11ED9A, 0x11EDA0, 0x11EDAA, 0x11EDB0);

// record_heap_segment(header): an empty entry, or one the segment adjoins.
ROUTINE(record_heap_segment, 0x11ECD8, 0x11ED3C) {
  BEGIN(record_heap_segment)
    COUNT(5);
    movem_push(kA3A4);
    cpu.a[3] = read32(cpu.a[7] + 12);
    cpu.d[0] = size_of(cpu.a[3]);
    cpu.a[4] = g(kTableHigh);
  LABEL(0x11ECE6)
    COUNT(2);
    if (cpu.a[4] < g(kTableLow)) {
      COUNT(3);
      result(0);
      movem_pop(kA3A4);
      RTS();
    }
    {
      COUNT(6);
      const uint32_t start = read32(cpu.a[4]), size = read32(cpu.a[4] + 4);
      bool taken = true;
      if (start == 0) {
        write32(cpu.a[4], cpu.a[3]);
        write32(cpu.a[4] + 4, cpu.d[0]);
      } else if (start == cpu.a[3] + cpu.d[0] * 8) {
        write32(cpu.a[4], cpu.a[3]);
        write32(cpu.a[4] + 4, size + cpu.d[0]);
      } else if (start + size * 8 == cpu.a[3]) {
        write32(cpu.a[4] + 4, size + cpu.d[0]);
      } else {
        taken = false;
      }
      if (taken) {
        COUNT(3);
        result(cpu.a[3]);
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
  BEGIN(lib_free)
    COUNT(5);
    movem_push(kA3A4);
    cpu.a[3] = read32(cpu.a[7] + 12);
    if (rover.get() == 0 || cpu.a[3] == 0) GOTO(0x11EE78);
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

// insert_free_block(address): A4 = the block, A3 walks from the rover.
ROUTINE(insert_free_block, 0x11EE7E, 0x11EF1C) {
  BEGIN(insert_free_block)
    COUNT(5);
    link(6, -4);
    movem_push(kA3A4);
    cpu.a[4] = frame_arg(0) - 8;
    cpu.a[3] = rover.get();
  LABEL(0x11EE96)
    {
      COUNT(6);
      const uint32_t p = cpu.a[3], n = next_of(p), b = cpu.a[4];
      const bool between = p < b && b < n;
      const bool at_wrap = p >= n && (b > p || b < n);
      if (!between && !at_wrap) {
        cpu.a[3] = n;
        BACK_EDGE(0x11EE96);
      }
    }
    COUNT(12);
    {
      const uint32_t p = cpu.a[3], b = cpu.a[4], n = next_of(p);
      if (b + size_of(b) * 8 == n) {
        set_size(b, size_of(b) + size_of(n));
        set_next(b, next_of(n));
      } else {
        set_next(b, n);
      }
      if (p + size_of(p) * 8 == b) {
        set_size(p, size_of(p) + size_of(b));
        set_next(p, next_of(b));
        write32(cpu.a[6] - 4, p);
      } else {
        set_next(p, b);
        write32(cpu.a[6] - 4, b);
      }
      rover.set(p);
      const uint32_t r = read32(cpu.a[6] - 4);
      result(size_of(r) >= release_threshold.get() ? r : 0);
    }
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
    cpu.a[3] = read32(cpu.a[7] + 12);
    if (cpu.a[3] >= g(kArena) && cpu.a[3] < g(kTableLow)) GOTO(0x11EF76);
    COUNT(1);
    cpu.a[4] = g(kTableHigh);
  LABEL(0x11EF4E)
    COUNT(2);
    if (cpu.a[4] < g(kTableLow)) {
      COUNT(3);
      result(0);
      movem_pop(kA3A4);
      RTS();
    }
    {
      COUNT(5);
      const uint32_t start = read32(cpu.a[4]), size = read32(cpu.a[4] + 4);
      if (start != 0 && start <= cpu.a[3] && cpu.a[3] <= start + size * 8) GOTO(0x11EF76);
    }
    COUNT(1);
    cpu.a[4] -= 8;
    BACK_EDGE(0x11EF4E);
  LABEL(0x11EF76)
    COUNT(4);
    result(read32(cpu.a[3] - 8) == kMagic ? 1 : 0);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(in_heap_segment, 0x11EF4E, 0x11EF76);

// release_free_segments(block): A3 the block, A4 the table entry; remainder at A6-4, the
// walk's first entry at A6-8.
ROUTINE(release_free_segments, 0x11EF8A, 0x11F0A0) {
  BEGIN(release_free_segments)
    COUNT(6);
    link(6, -8);
    movem_push(kA3A4);
    cpu.a[3] = frame_arg(0);
    cpu.a[4] = segment_cursor.get();
    write32(cpu.a[6] - 8, cpu.a[4]);
  LABEL(0x11EF9C)
    {
      COUNT(8);
      const uint32_t b = cpu.a[3], start = read32(cpu.a[4]), size = read32(cpu.a[4] + 4);
      if (b >= start && b + size_of(b) * 8 < start + size * 8) {
        COUNT(1);
        segment_cursor.set(cpu.a[4]);
        GOTO(0x11F074);
      }
      if (b == start && size_of(b) >= size) GOTO(0x11EFE0);
    }
    COUNT(4);
    cpu.a[4] -= 8;
    if (cpu.a[4] < g(kTableLow)) cpu.a[4] = g(kTableHigh);
    if (cpu.a[4] != read32(cpu.a[6] - 8)) BACK_EDGE(0x11EF9C);
    GOTO(0x11F074);
  LABEL(0x11EFE0)
    // The predecessor of the block in the free list.
    COUNT(2);
    cpu.a[0] = rover.get();
  LABEL(0x11EFEA)
    COUNT(3);
    if (next_of(cpu.a[0]) != cpu.a[3]) {
      cpu.a[0] = next_of(cpu.a[0]);
      BACK_EDGE(0x11EFEA);
    }
    {
      COUNT(12);
      const uint32_t q = cpu.a[0], b = cpu.a[3], seg = read32(cpu.a[4] + 4);
      if (b == rover.get()) rover.set(q);
      if (size_of(b) == seg) {
        set_next(q, next_of(b));
        write32(cpu.a[6] - 4, 0);
      } else {
        const uint32_t r = b + seg * 8;
        set_next(q, r);
        set_size(r, size_of(b) - seg);
        set_next(r, next_of(b));
        write32(cpu.a[6] - 4, r);
      }
      push_long(b);
      push_long(seg * 8);
    }
    CALL(heap_sysmem_return, 0x11F050)
    COUNT(5);
    cpu.a[7] += 8;
    write32(cpu.a[4], 0);
    write32(cpu.a[4] + 4, 0);
    if (read32(cpu.a[6] - 4) == 0) GOTO(0x11F074);
    COUNT(1);
    push_long(read32(cpu.a[6] - 4));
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
