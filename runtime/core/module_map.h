// The game's two program modules as the runtime knows them: where they are placed, the range
// of translated code, the part of it whose routines are named in reports, and the routine
// groups between which a call checks the global data pointer A5.
#pragma once
#include <cstdint>

// The main program module, found on the disc by name and placed at a fixed address.
inline constexpr const char kMainModuleName[] = "cdi_mirvo";
constexpr uint32_t kMainModuleAddress = 0x100000;
// The intro logo module, loaded by the game and placed at its own fixed address.
inline constexpr const char kIntroModuleName[] = "vev_orored";
constexpr uint32_t kIntroModuleAddress = 0xE0000;

// Translated code: one entry-table slot per even address in [start, end).
constexpr uint32_t kTranslatedStart = 0xE0048;
constexpr uint32_t kTranslatedEnd = 0x1202EE;
// The main module's named routines.
constexpr uint32_t kSymbolFirst = 0x1007F8;
constexpr uint32_t kSymbolLast = 0x11CB52;

constexpr bool in_translated_range(uint32_t a) { return a >= kTranslatedStart && a < kTranslatedEnd; }

// The routine groups of the A5 check: [first routine's start, last routine's start].
struct RoutineGroup {
  uint32_t first, last;
};
inline constexpr RoutineGroup kRoutineGroups[] = {
    {0x100052, 0x104676}, {0x10467C, 0x104F42}, {0x104F4E, 0x106F7E}, {0x107658, 0x108E8E},
    {0x108EAC, 0x109182}, {0x10928A, 0x10EE9C}, {0x10EEC0, 0x112E56}, {0x112E74, 0x11678A},
    {0x116938, 0x118B24}, {0x11999E, 0x11B2E0}, {0x11B2F8, 0x11CBA6}, {0x11CBBE, 0x11CCB4},
    {0x11E2DA, 0x11FC92}, {0xE0054, 0xE2BE6},  // the intro module is one group
};
constexpr int routine_group(uint32_t routine_start) {
  for (int i = 0; i < int(sizeof kRoutineGroups / sizeof kRoutineGroups[0]); ++i)
    if (routine_start >= kRoutineGroups[i].first && routine_start <= kRoutineGroups[i].last) return i;
  return -1;
}
// A call carries the A5 check when it enters a group from outside that group. Calls into
// routines of no group do not check (in a correct run A5 never differs anyway).
constexpr bool a5_check_needed(uint32_t caller_start, uint32_t callee_start) {
  return routine_group(callee_start) >= 0 && routine_group(callee_start) != routine_group(caller_start);
}
