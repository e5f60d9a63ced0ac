// The packed initialised data of the scenario disc's program module: the globals below A5 as
// the table the start-up's unpacker applies (at kInitDataTable), so that a process started
// from the module's entry gets its globals from the module as it does from the user's disc.
//
//   kit::game_disc::write_init_data_table();   // the globals as they stand, into the module
#pragma once
#include <cstdint>
#include <set>
#include <vector>

namespace kit::game_disc {

// The table's room in the module, up to the C library's first routine.
inline constexpr uint32_t kInitDataTableRoom = 5668;

// How many bytes the globals below A5 take: down to the lowest global.
uint32_t globals_below_a5();

// The table for `globals` (the area below A5, its lowest byte first): the area cleared, then a
// copy record for each stretch of bytes other than zero. The longs at the offsets in
// `relocated` hold A5-relative values and get relocate records, A5 added on unpacking.
std::vector<uint8_t> pack_init_data(const std::vector<uint8_t>& globals, const std::set<uint32_t>& relocated);

// Writes the table of the globals as they stand below A5 into the module. Nothing is relocated:
// the kit's A5 stays where it is, so every pointer is already its own value.
void write_init_data_table();

}  // namespace kit::game_disc
