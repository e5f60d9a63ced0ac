// The save-file library: the game's saved games as NVRAM files with a fixed layout, a 14-bit
// check word and two packed strings, worked on through an 18-byte handle.
//
// Save file (big-endian): check word (bits 0-13 the byte sum of everything from offset 8 to
// the end, bits 14-15 kept as found), identity offset (8), second-string offset, data offset,
// then the packed identity, the packed second string and the game's data area.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "game/game_routines.h"

// `save_file` layout.
namespace save_file {
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kChecksumMask = 0x3FFF;
constexpr uint32_t kKeptBits = 0xC000;
constexpr uint32_t kIdentityChars = 32;   // longer identities are cut
constexpr uint32_t kSecondChars = 40;     // likewise the second string
constexpr uint32_t kIdentityArea = 32;    // packed identity, and its terminator when read back
constexpr uint32_t kSecondArea = 40;
constexpr uint32_t kPackWidth = 4;
constexpr uint32_t kCreateMode = 3;       // read and write
constexpr uint32_t kCreateAttributes = 0x5B;
}  // namespace save_file

// Library codes left in lib_errno.
enum : uint32_t {
  kNvBadName = 0x3000,
  kNvBadIdentity = 0x3001,
  kNvNullHandle = 0x3002,
  kNvTransferFailed = 0x3003,
  kNvCreateFailed = 0x3004,
  kNvOpenBadName = 0x3005,
  kNvDeleteFailed = 0x3006,
};

// The number of bytes pack_symbols makes of `count` characters at `source` with width 4 and
// the alphabet at `alphabet`, computed without writing anything.
uint32_t nv_packed_length(uint32_t source, uint32_t count, uint32_t alphabet);
