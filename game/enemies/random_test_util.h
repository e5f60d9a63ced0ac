// A random state chosen for the draw a test wants: the seed after which randomize() answers n.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "game/testkit/kit.h"

namespace random_test {

// Sets random_seed so that the next randomize() answers n (0-16383), and checks it does.
inline void next_random(uint32_t n) {
  // randomize: seed = (seed * 415821 + 1) mod 65536, answer seed / 4. The factor is odd, so
  // the seed before is found through its inverse modulo 65536.
  uint32_t inverse = 415821;
  for (int i = 0; i < 4; ++i) inverse *= 2 - 415821u * inverse;  // Newton: doubles the good bits
  const uint32_t seed = ((n * 4 - 1) * inverse) & 0xFFFF;
  random_seed.set(seed);
  EXPECT_EQ(kit::call(randomize_start), n) << "the chosen seed";
  random_seed.set(seed);
}

}  // namespace random_test
