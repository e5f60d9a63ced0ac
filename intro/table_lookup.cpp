// The keyed table of the logo play's data: the lookup, which relocates the table the first
// time, and its two halving searches by number and by name. The searches make a fixed
// number of probes and trust the table: an index is never bounded, so a probe outside the
// elements reads whatever lies there.
#include "intro/intro_records.h"
#include "intro/intro_steps.h"

namespace {
namespace table = keyed_table;
namespace element = keyed_element;

constexpr uint16_t kLookupSaved = regs_d(2, 3) | regs_a(2, 3);
constexpr uint16_t kSearchSaved = regs_d(2, 5) | regs_a(2, 3);
constexpr uint32_t kLastTry = 3;

uint32_t field(uint32_t at, Field<4, true> f) { return uint32_t(Record{at}.get(f)); }
// A signed halving as the code makes it: a negative value raised by 1, then ASR.L #1.
uint32_t halve(uint32_t v) {
  if (int32_t(v) < 0) v += 1;
  return op_asr_l(v, 1);
}
// MOVEM.L -n(A5),...; UNLK A5.
void leave(uint16_t saved) {
  cpu.a[7] = cpu.a[5] - 4 * uint32_t(__builtin_popcount(saved));
  movem_pop(saved);
  unlk_a5();
}
// The search's steps after the second comparison: the index moved by the step, then the step
// halved, or one more try counted once it is down to 1.
void step_on(bool up) {
  if (up)
    cpu.d[3] += cpu.d[4];
  else
    cpu.d[3] -= cpu.d[4];
  if (int32_t(cpu.d[4]) <= 1)
    cpu.d[5] += 1;
  else
    cpu.d[4] = halve(cpu.d[4]);
}
// The first probe's index and step: mid = n / 2, step = mid / 2 (at least 1), no tries yet.
void search_start() {
  cpu.d[3] = halve(field(cpu.a[2], table::count));
  cpu.d[4] = halve(cpu.d[3]);
  if (cpu.d[4] == 0) cpu.d[4] = 1;
  cpu.d[5] = 0;
}
}  // namespace

// bumper_table_lookup(table, key): A2 the table, D2 the key, A3 the relocation list walk,
// D3 the relocations applied.
ROUTINE(bumper_table_lookup, 0xE043A, 0xE051A) {
  BEGIN(bumper_table_lookup)
    COUNT(5);
    link_a5();
    movem_push(kLookupSaved);
    cpu.a[2] = cpu.d[0];
    cpu.d[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-68);
    CALL_ADDR(bumper_stack_check_start, 0xE044E)
    COUNT(2);
    if (Record{cpu.a[2]}.get(table::magic) != table::magic_value) goto none;
    COUNT(2);
    if (field(cpu.a[2], table::relocation_count) == 0) goto search;
    // The list starts after the last element: table + 26 + (n - 1) x 10.
    COUNT(3);
    cpu.d[0] = field(cpu.a[2], table::count) - 1;
    cpu.d[1] = table::element_size;
    CALL_ADDR(bumper_mul32_start, 0xE046C)
    COUNT(3);
    cpu.a[3] = cpu.a[2] + table::elements + table::element_size + cpu.d[0];
    cpu.d[3] = 0;
    goto relocation_test;
  LABEL(0xE0476)
    COUNT(5);
    cpu.a[0] = cpu.a[2] + read32(cpu.a[3]);
    write32(cpu.a[0], read32(cpu.a[0]) + cpu.a[2]);
    cpu.a[3] += 4;
    cpu.d[3] += 1;
  relocation_test:
    COUNT(2);
    if (int32_t(cpu.d[3]) < int32_t(field(cpu.a[2], table::relocation_count))) BACK_EDGE(0xE0476);
    // Cleared even when the count was negative and nothing was applied.
    COUNT(1);
    Record{cpu.a[2]}.set(table::relocation_count, 0);
  search:
    COUNT(4);
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = cpu.d[2];
    if (Record{cpu.a[2]}.get(table::key_kind) != 0) goto by_name;
    CALL(bumper_table_search_key, 0xE049A)
    COUNT(1);
    goto found;
  by_name:
    COUNT(1);
    CALL(bumper_table_search_name, 0xE04A2)
  found:
    COUNT(2);
    if (cpu.d[0] == 0) goto none;
    COUNT(3);
    set_result(cpu.a[2] + Record{cpu.d[0]}.get(element::data));
    goto out;
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kLookupSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_table_lookup, 0xE044E, 0xE046C, 0xE0476, 0xE049A, 0xE04A2);

// bumper_table_search_key(table, key): A2 the table, D2 the key, D3 the index, D4 the step,
// D5 the tries once the step is 1, A3 the element probed.
ROUTINE(bumper_table_search_key, 0xE051A, 0xE05A6) {
  BEGIN(bumper_table_search_key)
    COUNT(5);
    link_a5();
    movem_push(kSearchSaved);
    cpu.a[2] = cpu.d[0];
    cpu.d[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-64);
    CALL_ADDR(bumper_stack_check_start, 0xE052E)
    COUNT(10);
    search_start();
  LABEL(0xE0546)
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = table::element_size;
    CALL_ADDR(bumper_mul32_start, 0xE0550)
    COUNT(3);
    cpu.a[3] = cpu.a[2] + table::elements + cpu.d[0];
    if (read32(cpu.a[3]) == cpu.d[2]) {
      COUNT(1);
      set_result(cpu.a[3]);
      goto out;
    }
    COUNT(2);
    if (cpu.d[5] == kLastTry) {
      COUNT(1);
      set_result(0);
      goto out;
    }
    // The same element once more, for the direction.
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = table::element_size;
    CALL_ADDR(bumper_mul32_start, 0xE056E)
    COUNT(7);
    step_on(int32_t(cpu.d[2]) > int32_t(read32(cpu.a[2] + table::elements + cpu.d[0])));
    BACK_EDGE(0xE0546);
  out:
    COUNT(3);
    leave(kSearchSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_table_search_key, 0xE052E, 0xE0546, 0xE0550, 0xE056E);

// bumper_table_search_name(table, name): as the search by number, the names compared by
// bumper_strcmp (the element's first). A2 the table, D2 the name, D3 the index, D4 the
// step, D5 the tries, A3 the element probed.
ROUTINE(bumper_table_search_name, 0xE05A6, 0xE064E) {
  BEGIN(bumper_table_search_name)
    COUNT(5);
    link_a5();
    movem_push(kSearchSaved);
    cpu.a[2] = cpu.d[0];
    cpu.d[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-68);
    CALL_ADDR(bumper_stack_check_start, 0xE05BA)
    COUNT(10);
    search_start();
  LABEL(0xE05D2)
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = table::element_size;
    CALL_ADDR(bumper_mul32_start, 0xE05DC)
    COUNT(4);
    cpu.a[3] = cpu.a[2] + table::elements + cpu.d[0];
    cpu.d[0] = cpu.a[2] + read32(cpu.a[3]);
    cpu.d[1] = cpu.d[2];
    CALL_ADDR(bumper_strcmp_start, 0xE05EA)
    COUNT(1);
    if (cpu.d[0] == 0) {
      COUNT(1);
      set_result(cpu.a[3]);
      goto out;
    }
    COUNT(2);
    if (cpu.d[5] == kLastTry) {
      COUNT(1);
      set_result(0);
      goto out;
    }
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = table::element_size;
    CALL_ADDR(bumper_mul32_start, 0xE0604)
    COUNT(3);
    cpu.d[0] = cpu.a[2] + read32(cpu.a[2] + table::elements + cpu.d[0]);
    cpu.d[1] = cpu.d[2];
    CALL_ADDR(bumper_strcmp_start, 0xE0612)
    // The element's name sorting before the wanted one moves the index up.
    COUNT(6);
    step_on(int32_t(cpu.d[0]) < 0);
    BACK_EDGE(0xE05D2);
  out:
    COUNT(3);
    leave(kSearchSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_table_search_name, 0xE05BA, 0xE05D2, 0xE05DC, 0xE05EA, 0xE0604, 0xE0612);
