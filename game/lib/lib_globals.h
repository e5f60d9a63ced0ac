// Typed views of the library's globals and the game's records in emulated memory.
// Globals sit at fixed offsets from the global data pointer A5; every access goes
// big-endian through emulated memory, so a routine reads like the steps it performs.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"
#include "runtime/core/memory.h"

template <int Width>
struct GlobalView {
  int32_t offset;
  uint32_t address() const { return cpu.a[5] + uint32_t(offset); }
  uint32_t get() const {
    if constexpr (Width == 4) return read32(address());
    else if constexpr (Width == 2) return read16(address());
    else return read8(address());
  }
  void set(uint32_t v) const {
    if constexpr (Width == 4) write32(address(), v);
    else if constexpr (Width == 2) write16(address(), v);
    else write8(address(), v);
  }
};
using GlobalLong = GlobalView<4>;
using GlobalWord = GlobalView<2>;
using GlobalByte = GlobalView<1>;

// Start-up.
inline constexpr GlobalLong stack_start_sp{-2736};
inline constexpr GlobalLong stack_limit{-2732};
inline constexpr GlobalLong stack_lowest_sp{-2728};
inline constexpr GlobalLong process_memory_size{-2720};
inline constexpr GlobalLong process_memory_size_copy{-2716};
inline constexpr GlobalLong module_header{-2712};
inline constexpr GlobalLong environment_list{-2704};
inline constexpr GlobalWord inherited_path_count{-2700};
inline constexpr GlobalLong system_state_value{-2698};

// System-call bindings.
inline constexpr GlobalLong lib_errno{-2724};
inline constexpr GlobalLong lib_signal_handler{-356};
inline constexpr GlobalLong lib_colour_block{-360};
inline constexpr GlobalLong heap_granted_size{-340};

// Strings and characters: 128 class bytes, indexed by a signed 16-bit value.
inline constexpr int32_t kCharClassTable = -1788;
inline uint32_t char_class(uint32_t index16) {
  return read8(cpu.a[5] + uint32_t(kCharClassTable) + uint32_t(int32_t(int16_t(index16))));
}
constexpr uint32_t kClassLower = 0x04;
constexpr uint32_t kClassDigit = 0x08;
