#include <gtest/gtest.h>
#include "game/testkit/kit.h"
#include "game/testkit/game_disc.h"
#include "runtime/core/entry_table.h"
#include "runtime/media/pointer.h"
namespace {
using WholeGame = kit::Test;

enum Phase { kIntro, kTitle, kMenu, kBackground, kMap };
Phase phase = kIntro;
int64_t phase_start = 0;

void enter(Phase p) {
  phase = p;
  phase_start = kit::fields();
}

PointerInput player(int64_t field) {
  PointerInput in{};
  const int64_t t = field - phase_start;
  switch (phase) {
    case kIntro: break;
    case kTitle:
    case kMenu:
    case kBackground: in.button1 = (t % 40) >= 30 && (t % 40) < 33; break;
    case kMap: {
      const auto& place = kit::game_disc::kPlaces[0];
      const int32_t cx = int32_t(world_cursor_x.get() + world_scroll_x.get());
      const int32_t cy = int32_t(world_cursor_y.get() + world_scroll_y.get());
      if (t < 10) break;
      if (cx < place.x - 2) in.dx = 4;
      else if (cx > place.x + 2) in.dx = -4;
      else if (cy < place.y - 2) in.dy = 4;
      else if (cy > place.y + 2) in.dy = -4;
      else in.button1 = current_hotspot.get() != 0xFFFFFFFFu;
      break;
    }
  }
  return in;
}

TEST_F(WholeGame, Scratch) {
  kit::set_time_limit(kit::seconds(120));
  kit::game_disc::build();
  enter(kIntro);
  kit::game_disc::host_input(player);
  kit::spy(play_title_start).copies([](const kit::Call&) { enter(kTitle); return std::vector<kit::Area>{}; });
  kit::spy(mmenu_init_start).copies([](const kit::Call&) { enter(kMenu); return std::vector<kit::Area>{}; });
  kit::spy(play_background_animation_start).args(1).copies([](const kit::Call&) { enter(kBackground); return std::vector<kit::Area>{}; });
  kit::spy(scroll_world_start).copies([](const kit::Call&) { enter(kMap); return std::vector<kit::Area>{}; });
  kit::spy(stop_overworld_music_start).never_returns();
  kit::Outcome o = kit::run(game_main_start);
  EXPECT_TRUE(o.ended);
  printf("cursor %d %d scroll %d %d hotspot %d\n", int(world_cursor_x.get()), int(world_cursor_y.get()), int(world_scroll_x.get()), int(world_scroll_y.get()), int(current_hotspot.get()));
  if (kit::call_count(scroll_world_start)) printf("scroll_world -> %u\n", kit::calls_to(scroll_world_start)[0].d0);
  printf("phase %d at field %lld, now %lld\n", int(phase), (long long)phase_start, (long long)kit::fields());
  std::string l = kit::log_text();
  printf("%s\n", l.substr(l.size() > 3000 ? l.size() - 3000 : 0).c_str());
}
}
