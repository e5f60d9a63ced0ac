// Stand-ins for the experience flags, kept where the game keeps them (experiences), so a
// replay compares them with the rest of memory.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/testkit/kit.h"

namespace items_test {

// What check_experience answers for a set flag: the game's bit, or another non-zero value
// that callers must take the same way.
enum class FlagAnswer { bit, one, eight };
inline const char* name(FlagAnswer how) {
  return how == FlagAnswer::bit ? "the bit" : how == FlagAnswer::one ? "1" : "8";
}

inline bool flag_set(uint32_t n) { return (experiences.at(n / 8).get() >> (n % 8)) & 1; }
inline void set_flag(uint32_t n) { experiences.at(n / 8).set(experiences.at(n / 8).get() | (1u << (n % 8))); }

// mark_experience and check_experience stood in over `experiences`, with these flags set.
template <class Flags = std::initializer_list<uint32_t>>
void stand_in_flags(const Flags& set, FlagAnswer how = FlagAnswer::bit) {
  for (uint32_t i = 0; i < 32; ++i) experiences.at(i).set(0);
  for (uint32_t n : set) set_flag(n);
  kit::stand_in(mark_experience_start).args(1).answers([](const kit::Call& c) {
    set_flag(c.args[0]);
    return 0u;
  });
  kit::stand_in(check_experience_start).args(1).answers([how](const kit::Call& c) {
    if (!flag_set(c.args[0])) return 0u;
    return how == FlagAnswer::bit ? 1u << (c.args[0] % 8) : how == FlagAnswer::one ? 1u : 8u;
  });
}

// The arguments of every call to one stand-in, in order.
inline std::vector<uint32_t> first_args(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(entry)) out.push_back(c.args.at(0));
  return out;
}

}  // namespace items_test
