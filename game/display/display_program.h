// The display instructions and table sizes the game's display set-up writes, in one place for
// the set-up, the buffer flips and the coding switches.
#pragma once
#include <cstdint>

namespace display_program {
// Planes as the display-control calls number them.
inline constexpr uint32_t kPlaneA = 0;
inline constexpr uint32_t kPlaneB = 1;

// Table sizes. Line numbers count lines of a 480-line frame; the driver keeps half as many rows.
inline constexpr uint32_t kFctEntries = 150;
inline constexpr uint32_t kPictureLines = 480;
inline constexpr uint32_t kPictureRows = 240;
inline constexpr uint32_t kHeadLines = 4;
inline constexpr uint32_t kTopLines = 40;
inline constexpr uint32_t kLastPictureLine = 478;  // the last row of a 480-line table
inline constexpr uint32_t kHeadLastLine = 2;      // the last row of a 4-line table
inline constexpr uint32_t kTopLastLine = 38;      // the last row of a 40-line table

// FCT layout: 12 general instructions, 130 palette instructions, 8 closing ones.
inline constexpr uint32_t kGeneralEntries = 12;
inline constexpr uint32_t kPaletteFirstEntry = 12;
inline constexpr uint32_t kPaletteEntries = 130;
inline constexpr uint32_t kTailFirstEntry = 142;
inline constexpr uint32_t kTailEntries = 8;
inline constexpr uint32_t kParametersEntry = 6;  // the plane's display parameters
// The second bank's select instruction in the palette table (entry 65).
inline constexpr uint32_t kSecondBankOffset = 65 * 4;

inline constexpr uint32_t kNoOperation = 0x10000000;
inline constexpr uint32_t kSignal = 0x60000000;   // where the display line signal is raised
inline constexpr uint32_t kSignalLine = 406;
inline constexpr uint32_t kBankSelect = 0xC3000000;  // + colour bank
inline constexpr uint32_t kRl7Parameters = 0x78000402;
inline constexpr uint32_t kClut7Parameters = 0x78000400;
inline constexpr uint32_t kLineSignal = 500;

// Display start at a buffer address (column 0 of an LCT row).
constexpr uint32_t display_start(uint32_t address) { return 0x40000000 + (address & 0xFFFFFF); }
}  // namespace display_program
