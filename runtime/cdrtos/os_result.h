// How every system call and driver call reports its result to the emulated program:
// carry clear, or carry set with the OS-9 error number in the low word of D1.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"

// OS-9 error numbers used by the runtime.
enum Os9Error : uint16_t {
  E_BTyp = 188,     // table or sound-map id out of range or not in use
  E_Full = 189,     // table full
  E_NoPlay = 190,   // play position asked while no sound map plays
  E_PthFul = 200,
  E_BPNum = 201,
  E_BMode = 203,  // write on a path opened for reading only (bad mode)
  E_NoRAM = 207,
  E_UnkSvc = 208,
  E_EOF = 211,
  E_FNA = 214,  // file not accessible: a read-only file, or one the system refuses
  E_PNNF = 216,
  E_MNF = 221,
  E_IPrcID = 224,
  E_NoChld = 226,
  E_PrcFul = 229,
  E_Read = 244,
  E_Write = 245,
  E_NotRdy = 246,
};

inline void os_ok() { cpu.c = 0; }
inline void os_fail(uint32_t error) {
  cpu.c = 1;
  cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | (error & 0xFFFFu);
}
// Driver entry points return 0 or an error number; this applies it.
inline void os_result(uint32_t error) {
  if (error)
    os_fail(error);
  else
    os_ok();
}
