// The record layouts of the intro module (offsets from a record's start; big-endian).
#pragma once
#include <cstdint>

#include "game/common/views.h"

// The header of every block of the intro's heap. An allocated block holds heap_block_magic
// at +0; a free one, the next block of the free list (ascending addresses, circular).
namespace bumper_heap_block {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> next{0};
inline constexpr Field<4, false> units{4};  // 8-byte units, the header included
}  // namespace bumper_heap_block
inline constexpr uint32_t heap_block_magic = 0x8765ABCD;

// The header of a stretch of system memory the heap grew by; the segment list is chained
// through these, highest first, and ends with 0.
namespace bumper_heap_segment {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> next{0};
inline constexpr Field<4, false> units{4};  // the whole segment, this header included
}  // namespace bumper_heap_segment

// The keyed table that the logo play's data brings: elements sorted by key, each naming a
// piece of data inside the table, and a list of relocations applied once.
namespace keyed_table {
inline constexpr uint32_t magic_value = 0xBABEFACE;
inline constexpr Field<4, false> magic{0};
inline constexpr Field<4, true> count{4};
inline constexpr Field<4, true> relocation_count{8};  // still to be applied; 0 once applied
inline constexpr Field<4, false> key_kind{12};        // 0: numbers, else names
inline constexpr uint32_t elements = 16;
inline constexpr uint32_t element_size = 10;
}  // namespace keyed_table
namespace keyed_element {
inline constexpr Field<4, false> key{0};   // a signed number, or the name's offset in the table
inline constexpr Field<4, false> data{4};  // the data's offset in the table
}  // namespace keyed_element

// A block of colour memory that remembers its size; the caller holds the address of +4.
namespace colour_block {
inline constexpr Field<4, false> size{0};  // the whole block as requested
inline constexpr uint32_t usable = 4;
}  // namespace colour_block

// The play control block with its three channel index lists in one piece.
namespace play_block {
inline constexpr uint32_t size = 346;
inline constexpr uint32_t video_cil = 26;   // 32 lists
inline constexpr uint32_t data_cil = 154;   // 32 lists
inline constexpr uint32_t audio_cil = 282;  // 16 lists
}  // namespace play_block

// The user data of one Form 2 sector: a play list's buffer holds its size in sectors of these.
inline constexpr uint32_t kSectorBufferBytes = 2324;
