// Typed views of the game's data in emulated memory: globals at fixed offsets from a base
// register, arrays and areas of them, and records with named fields. Every access goes
// big-endian through emulated memory (24-bit addresses), so a routine reads like the steps
// it performs: `video_path.get()`, `sprite_x.at(n).set(v)`, `sprite.get(sprite_record::set_key)`.
#pragma once
#include <cstdint>
#include <type_traits>

#include "runtime/core/cpu_state.h"
#include "runtime/core/memory.h"

// A value of Width bytes in memory, zero-extended, or sign-extended when Signed.
template <int Width, bool Signed>
struct MemValue {
  static_assert(Width == 1 || Width == 2 || Width == 4, "a value is a byte, a word or a long");
  using value_type = std::conditional_t<Signed, int32_t, uint32_t>;
  static value_type load(uint32_t address) {
    if constexpr (Width == 4) {
      return value_type(read32(address));
    } else if constexpr (Width == 2) {
      if constexpr (Signed) return int16_t(read16(address));
      else return read16(address);
    } else {
      if constexpr (Signed) return int8_t(read8(address));
      else return read8(address);
    }
  }
  static void store(uint32_t address, uint32_t v) {
    if constexpr (Width == 4) write32(address, v);
    else if constexpr (Width == 2) write16(address, v);
    else write8(address, v);
  }
};

// One value at a given address.
template <int Width, bool Signed = false>
struct MemView {
  using value_type = typename MemValue<Width, Signed>::value_type;
  uint32_t address_;
  uint32_t address() const { return address_; }
  value_type get() const { return MemValue<Width, Signed>::load(address_); }
  void set(uint32_t v) const { MemValue<Width, Signed>::store(address_, v); }
};

// ---- records -------------------------------------------------------------------------------

// A field of a record: its offset from the record's start, its width and signedness.
template <int Width, bool Signed = false>
struct Field {
  uint32_t offset;
};

// A record at an address, read and written through its fields.
struct Record {
  uint32_t address;
  template <int W, bool S>
  typename MemValue<W, S>::value_type get(Field<W, S> f) const {
    return MemValue<W, S>::load(address + f.offset);
  }
  template <int W, bool S>
  void set(Field<W, S> f, uint32_t v) const {
    MemValue<W, S>::store(address + f.offset, v);
  }
  // The address of a field, for a field handed on by address.
  template <int W, bool S>
  uint32_t at(Field<W, S> f) const {
    return address + f.offset;
  }
};

// ---- globals -------------------------------------------------------------------------------

// The data pointers: A5 for the game module and its library, A6 for the intro module.
constexpr int kGameBase = 5;
constexpr int kIntroBase = 6;

// A global of Width bytes at a fixed offset from the base register.
template <int Width, bool Signed = false, int Base = kGameBase>
struct GlobalView {
  using value_type = typename MemValue<Width, Signed>::value_type;
  int32_t offset;
  uint32_t address() const { return cpu.a[Base] + uint32_t(offset); }
  value_type get() const { return MemValue<Width, Signed>::load(address()); }
  void set(uint32_t v) const { MemValue<Width, Signed>::store(address(), v); }
};

// Count globals of Width bytes side by side; element i at offset + i * Width.
template <int Width, int Count, bool Signed = false, int Base = kGameBase>
struct GlobalArray {
  static constexpr int width = Width;
  static constexpr int count = Count;
  int32_t offset;
  uint32_t address() const { return cpu.a[Base] + uint32_t(offset); }
  uint32_t address(uint32_t i) const { return address() + i * uint32_t(Width); }
  MemView<Width, Signed> at(uint32_t i) const { return {address(i)}; }
};

// Count records of Size bytes side by side; record i at offset + i * Size.
template <uint32_t Size, int Count, int Base = kGameBase>
struct GlobalRecords {
  static constexpr uint32_t size = Size;
  static constexpr int count = Count;
  int32_t offset;
  uint32_t address() const { return cpu.a[Base] + uint32_t(offset); }
  uint32_t address(uint32_t i) const { return address() + i * Size; }
  Record at(uint32_t i) const { return {address(i)}; }
};

// Bytes at a fixed place: strings, streams, tables, blocks read as a whole.
template <int Base = kGameBase>
struct GlobalArea {
  int32_t offset;
  uint32_t size;
  uint32_t address() const { return cpu.a[Base] + uint32_t(offset); }
  uint32_t address(uint32_t i) const { return address() + i; }
  MemView<1> at(uint32_t i) const { return {address(i)}; }
};

// One row of a generated globals table, for tests and reports that name an address.
struct GlobalInfo {
  const char* name;
  int32_t offset;
  uint32_t size;  // bytes
};
