// The save record: the experience flags and the item counts packed into the first 61 bytes
// of save_data_area, and unpacked again into a freshly reset game.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kExperienceBytes = 32;
constexpr uint32_t kRubies = 21;  // the one count kept as a whole word
constexpr uint32_t kItems = 28;
constexpr uint32_t kNoItem = 99;
constexpr uint32_t kFirstAreaFlag = 147, kLastAreaFlag = 158;  // experiences that open areas
constexpr uint32_t kAreaFlagToNumber = 129;                    // flag n opens area number n - 129

// MOVE.B src,(A3)+ and MOVE.B (A3)+,dst.
void put_byte(uint32_t v) {
  write8(cpu.a[3], v);
  cpu.a[3] += 1;
}
uint32_t take_byte() {
  const uint32_t v = read8(cpu.a[3]);
  cpu.a[3] += 1;
  return v;
}
}  // namespace

// encode_mem_space(): D7 the index, A3 the next byte of save_record.
ROUTINE(encode_mem_space, 0x108BAC, 0x108C32) {
  BEGIN(encode_mem_space)
    COUNT(3);
    movem_push(kD7A3);
    cpu.a[3] = save_data_area.address();
    cpu.d[7] = 0;
  LABEL(0x108BB8)
    COUNT(4);
    put_byte(experiences.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (cpu.d[7] < kExperienceBytes) BACK_EDGE(0x108BB8);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x108BCA)
    COUNT(6);
    put_byte(item_quantities.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (cpu.d[7] < kRubies) BACK_EDGE(0x108BCA);
    COUNT(5);
    put_byte(item_quantities.at(kRubies).get() >> 8);
    put_byte(item_quantities.at(kRubies).get());
    cpu.d[7] = kRubies + 1;
  LABEL(0x108C0E)
    COUNT(6);
    put_byte(item_quantities.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (cpu.d[7] < kItems) BACK_EDGE(0x108C0E);
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(encode_mem_space, 0x108BB8, 0x108BCA, 0x108C0E);

// decode_mem_space(): D7 the index, then the experience flag; A3 the next byte of save_record.
ROUTINE(decode_mem_space, 0x108C32, 0x108CF4) {
  BEGIN(decode_mem_space)
    COUNT(2);
    movem_push(kD7A3);
    CALL_ADDR(initial_item_quantity_start, 0x108C3A)
    COUNT(2);
    cpu.a[3] = save_data_area.address();
    cpu.d[7] = 0;
  LABEL(0x108C42)
    COUNT(4);
    experiences.at(cpu.d[7]).set(take_byte());
    cpu.d[7] += 1;
    if (cpu.d[7] < kExperienceBytes) BACK_EDGE(0x108C42);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x108C56)
    COUNT(6);
    item_quantities.at(cpu.d[7]).set(take_byte());
    cpu.d[7] += 1;
    if (cpu.d[7] < kRubies) BACK_EDGE(0x108C56);
    {
      COUNT(6);
      const uint32_t high = take_byte();
      item_quantities.at(kRubies).set(high << 8 | take_byte());
      cpu.d[7] = kRubies + 1;
    }
  LABEL(0x108C98)
    COUNT(6);
    item_quantities.at(cpu.d[7]).set(take_byte());
    cpu.d[7] += 1;
    if (cpu.d[7] < kItems) BACK_EDGE(0x108C98);
    COUNT(2);
    selected_item.set(kNoItem);
    CALL_ADDR(initial_areas_start, 0x108CB2)
    COUNT(1);
    cpu.d[7] = kFirstAreaFlag;
  LABEL(0x108CB8)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_experience_start, 0x108CC0)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x108CDE);
    COUNT(4);
    push_long(0);
    push_long(cpu.d[7] - kAreaFlagToNumber);
    CALL_ADDR(open_up_area_start, 0x108CD8)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x108CDE)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] <= kLastAreaFlag) BACK_EDGE(0x108CB8);
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(decode_mem_space, 0x108C3A, 0x108C42, 0x108C56, 0x108C98, 0x108CB2, 0x108CB8,
                 0x108CC0, 0x108CD8, 0x108CDE);
