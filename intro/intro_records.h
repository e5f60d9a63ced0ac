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
