// A stand-in for the system-call dispatcher: records every trap and answers it with a
// scripted reply, so that the bindings can be checked register by register.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/routine.h"
#include "runtime/core/test_seams.h"

namespace libtest {

struct TrapRecord {
  uint32_t code;
  CpuState regs;
};

struct TrapDouble {
  std::vector<TrapRecord> traps;
  // Called for each trap after it is recorded: sets result registers and the carry.
  std::function<uint32_t(uint32_t code, uint32_t pc)> answer;

  static TrapDouble*& current() {
    static TrapDouble* d = nullptr;
    return d;
  }
  static uint32_t trap(uint32_t code, uint32_t pc) {
    TrapDouble* d = current();
    d->traps.push_back({code, cpu});
    if (!d->answer) {
      os_ok();
      return pc;
    }
    return d->answer(code, pc);
  }
  // The handler it takes the place of comes back when it ends (the game test kit has one).
  uint32_t (*previous)(uint32_t code, uint32_t pc) = trap0_handler;
  TrapDouble() {
    current() = this;
    trap0_handler = &TrapDouble::trap;
  }
  ~TrapDouble() {
    trap0_handler = previous;
    current() = nullptr;
  }
};

}  // namespace libtest
