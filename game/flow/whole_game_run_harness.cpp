// A run of the whole game on the scenario disc (whole_game_run.h).
#include "game/flow/whole_game_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "intro/intro_globals.h"
#include "intro/intro_routines.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/process.h"
#include "runtime/media/audio_state.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/video_state.h"

namespace whole_game {

Player player;
Seen seen;
disc::Additions additions;
Reach reach;

// ---- the player ---------------------------------------------------------------------------------

void enter(Phase p) {
  player.phase = p;
  player.since = kit::fields();
  if (p == Phase::menu) {
    ++player.menus;
    player.next_choice = 0;
  }
}

namespace {

// In the menu: the selection moved to the plan's option one step at a time (the pointer down or
// up for a field), then button 1 held for three fields, again now and then until the page
// changes (a press made while the menu paces the selection is dropped, as the game drops it).
void menu_input(PointerInput& in, int64_t field) {
  static const std::vector<MenuChoice> kNewGame = {{0, 0}};
  const size_t visit = size_t(player.menus - 1);
  const std::vector<MenuChoice>& plan = visit < player.menu_plan.size() ? player.menu_plan[visit] : kNewGame;
  if (player.next_choice >= plan.size()) return;
  if (player.held && field - player.last_action < 3) {
    in.button1 = 1;
    return;
  }
  player.held = false;
  const MenuChoice* c = &plan[player.next_choice];
  if (player.pressed && mmenu_page.get() != c->page) {
    // The choice was taken: on to the next, on the page it led to.
    player.pressed = false;
    if (++player.next_choice >= plan.size()) return;
    c = &plan[player.next_choice];
  }
  if (field - player.last_action < 20 || mmenu_page.get() != c->page || mmenu_full.get() == 0) return;
  const uint32_t option = mmenu_option.get();
  if (option < c->option) in.dy = 8;
  else if (option > c->option) in.dy = -8;
  else {
    in.button1 = 1;
    player.held = true;
    player.pressed = true;
  }
  player.last_action = field;
}

// Button 1 for three fields in every forty: a player who wants to get on.
bool impatient(int64_t t) { return t % 40 >= 30 && t % 40 < 33; }

}  // namespace

PointerInput play(int64_t field) {
  PointerInput in{};
  const int64_t t = field - player.since;
  switch (player.phase) {
    case Phase::intro:
      break;
    case Phase::place:
      if (player.in_place) in = player.in_place(field, t);
      break;
    case Phase::title:
      in.button1 = impatient(t);
      break;
    case Phase::sequence:
      in.button1 = !player.sits_through && impatient(t);
      break;
    case Phase::menu:
      if (!player.in_menu || !player.in_menu(in, field)) menu_input(in, field);
      break;
    case Phase::map: {
      if (player.map_menu) {
        in.button2 = t >= 20 && t < 23;
        break;
      }
      // Toward the goal's hotspot, one axis at a time, then the button once its label shows.
      if (t < 10) break;
      const int32_t x = int32_t(world_cursor_x.get() + world_scroll_x.get());
      const int32_t y = int32_t(world_cursor_y.get() + world_scroll_y.get());
      const disc::Place& g = player.goal;
      if (x < g.x - 2) in.dx = 4;
      else if (x > g.x + 2) in.dx = -4;
      else if (y < g.y - 2) in.dy = 4;
      else if (y > g.y + 2) in.dy = -4;
      else {
        // The label shown is the goal's: the hotspot under the cursor chooses its place.
        const int32_t h = current_hotspot.get();
        in.button1 = h >= 0 && world_hotspots.at(uint32_t(h)).get(hotspot_record::place) == g.number;
      }
      break;
    }
  }
  return in;
}

// ---- what a run shows ---------------------------------------------------------------------------

namespace {

void watch() {
  kit::spy(bumper_dc_write_fct_instr_start).args(2);
  kit::spy(bumper_exit_start).copies([](const kit::Call&) {
    seen.logo_frames = bumper_frames_shown.get();
    return none();
  });
  kit::spy(play_title_start).copies([](const kit::Call&) {
    enter(Phase::title);
    return none();
  });
  kit::spy(initial_load_start).copies([](const kit::Call&) {
    seen.attenuation_after_title = attenuation_level.get();
    return none();
  });
  kit::spy(mmenu_init_start).copies([](const kit::Call&) {
    enter(Phase::menu);
    return none();
  });
  kit::spy(play_background_animation_start).args(1).copies([](const kit::Call&) {
    seen.new_game = mmenu_new_game.get() != 0;
    enter(Phase::sequence);
    return none();
  });
  kit::spy(stop_overworld_music_start).copies([](const kit::Call&) {
    enter(Phase::place);
    return none();
  });
  kit::spy(scroll_world_start).copies([](const kit::Call&) {
    enter(Phase::map);
    seen.map_field = kit::fields();
    seen.ring_write = audio_ring.write;
    return none();
  });
  disc::after_each_field([] {
    if (player.phase != Phase::map) return;
    const int32_t w = audio_ring.write;
    if (audio_ring.size > 0) seen.map_sound += uint32_t((w - seen.ring_write + audio_ring.size) % audio_ring.size);
    seen.ring_write = w;
  });
}

void after_run() {
  for (const kit::Call& c : kit::calls_to(bumper_dc_write_fct_instr_start)) {
    if (c.args[0] != 4) continue;
    if ((c.args[1] >> 24) == 0xDB) seen.weights_a.push_back(c.args[1] & 0xFF);
    if ((c.args[1] >> 24) == 0xDC) seen.weights_b.push_back(c.args[1] & 0xFF);
  }
  if (const ModuleEntry* m = find_module(disc::kIntroDataModule))
    seen.intro_status = Record{m->address + read32(m->address + bumper_params::module_header_field)}.get(
        bumper_params::bp_status);
  const std::vector<kit::Call> choices = kit::calls_to(scroll_world_start);
  if (!choices.empty()) seen.place = choices.back().d0;
}

// ---- reach --------------------------------------------------------------------------------------

void note_entry(uint32_t start, uint32_t) { reach.entered.insert(start); }

struct RoutineName {
  const char* name;
  uint32_t start;
};
constexpr RoutineName kRoutines[] = {
#define VSK_NAME(name, start) {#name, start},
    VSK_GAME_ROUTINES(VSK_NAME)
#undef VSK_NAME
};

// Every translated routine tells the seam its start whenever it is entered, at its start or
// at any other entry, joined to its caller directly or called through the table.
void watch_reach() {
  if (reach.on) routine_entry_watch = note_entry;
}

void unwatch_reach() { routine_entry_watch = nullptr; }

}  // namespace

namespace {

kit::Outcome run_from(uint32_t entry, uint32_t end, const std::function<void()>& plan, int end_call,
                      const std::function<void()>& enter_process = {}) {
  seen = Seen{};
  player = Player{};
  additions = disc::Additions{};
  if (plan) plan();
  kit::set_time_limit(kit::seconds(120));
  disc::build(additions);
  watch_reach();
  disc::host_input(play);
  watch();
  if (end == kProcessExit) kit::stand_in(end).args(1).never_returns(end_call);
  else kit::spy(end).never_returns(end_call);
  if (enter_process) enter_process();
  const kit::Outcome o = kit::run(entry);
  after_run();
  return o;
}

// F$Exit of the game's process (not of a child it forked): the run ends at kProcessExit with the
// status as its argument.
uint32_t (*trap_before_exit)(uint32_t, uint32_t) = nullptr;
uint32_t exit_ends_the_run(uint32_t code, uint32_t pc) {
  const ProcessEntry* p = current_process();
  if (code != 0x06 || !p || p->pid != 1) return trap_before_exit(code, pc);
  push_long(cpu.d[1] & 0xFFFF);
  push_long(pc);
  return kProcessExit;
}

// The registers and memory process creation leaves for the main module's start-up.
void enter_as_a_process() {
  const uint32_t header = alloc_os_memory(0x100);
  write32(header + 0x0C, 0x80);  // the module name's offset
  for (size_t k = 0; k < sizeof kModuleName; ++k) write8(header + 0x80 + uint32_t(k), uint8_t(kModuleName[k]));
  // The storage: no positive-offset data to copy (T = 0), the data pointer at the kit's.
  const uint32_t storage = alloc_os_memory(16);
  write32(storage, 0);
  write32(storage + 4, cpu.a[5] - (storage + 8));
  cpu.a[3] = header;
  cpu.d[3] = 3;  // the standard paths inherited
  cpu.d[5] = 0;  // no parameters
  cpu.d[6] = 0x20000;
  cpu.a[6] = storage + 0x8000;
  trap_before_exit = trap0_handler;
  trap0_handler = exit_ends_the_run;
}

}  // namespace

kit::Outcome run_game_until(uint32_t end, const std::function<void()>& plan, int end_call) {
  return run_from(game_main_start, end, plan, end_call);
}

kit::Outcome run_game_from_start(uint32_t end, const std::function<void()>& plan, int end_call) {
  return run_from(program_start_start, end, plan, end_call, enter_as_a_process);
}

void expect_whole(const kit::Outcome& o, uint32_t end) {
  std::vector<std::string> stood_in = kit::stand_ins_in_place();
  // The process's exit is where the run is caught, not a routine of the game.
  std::erase(stood_in, kit::routine_name(kProcessExit));
  EXPECT_EQ(stood_in, std::vector<std::string>{});
  EXPECT_TRUE(o.ended) << "the run did not reach " << kit::routine_name(end);
  EXPECT_EQ(o.ended_in, end);
  EXPECT_EQ(kit::log_text().find("unrecompiled"), std::string::npos);
  // Every shooter of the disc had room for its shots, and every list named an image the tables
  // hold.
  EXPECT_EQ(kit::log_text().find("has no room for its shots"), std::string::npos);
  EXPECT_EQ(kit::log_text().find("has no entry in the image tables"), std::string::npos);
}

// ---- the field ----------------------------------------------------------------------------------

SpriteSeen hero_in_field(const std::vector<uint32_t>& frame) {
  SpriteSeen s;
  const int32_t centre = 4 * int32_t(slot_x.at(0).get()) + 36;
  auto at = [&frame](int32_t x, int32_t y) { return frame[size_t(y) * kFrameWidth + size_t(2 * x)]; };
  s.picture = at(centre - 30, 120);
  // The longest run down the centre column of a colour other than the picture's.
  int32_t best = 0;
  for (int32_t y = 0; y < kFrameHeight;) {
    const uint32_t c = at(centre, y);
    int32_t n = 1;
    while (y + n < kFrameHeight && at(centre, y + n) == c) ++n;
    if (c != s.picture && n > best) {
      best = n;
      s.top = y;
      s.rows = n;
      s.colour = c;
    }
    y += n;
  }
  if (best == 0) return s;
  const int32_t mid = s.top + s.rows / 2;
  int32_t left = centre, right = centre;
  while (left > 0 && at(left - 1, mid) == s.colour) --left;
  while (right < kFrameWidth / 2 - 1 && at(right + 1, mid) == s.colour) ++right;
  s.left = left;
  s.width = right - left + 1;
  s.found = true;
  return s;
}

// ---- the shooters' shots ----------------------------------------------------------------------------

ShotImagesSeen shot_images_of(uint32_t slot) {
  constexpr uint32_t kFirstShotImage = 48, kImagesPerSet = 6;
  ShotImagesSeen s;
  const uint32_t set = slot_set_number.at(slot).get();
  s.type = set + 1;
  s.image = kFirstShotImage + kImagesPerSet * (set - 1);
  const Record type{projectile_type_table.get() + projectile_type::size * s.type};
  auto list = [](uint32_t at) {
    std::vector<uint8_t> l;
    for (uint32_t k = 0; k < 4; ++k) {
      l.push_back(uint8_t(read8(at + k)));
      if (l.back() == projectile_type::list_end) break;
    }
    return l;
  };
  s.left = list(type.get(projectile_type::left_images));
  s.right = list(type.get(projectile_type::right_images));
  s.picture = projectile_images.at(s.image).get();
  s.mask = projectile_image_masks.at(s.image).get();
  s.shooter_picture = read32(image_pointer_tables.get() + (24 * slot + disc::kShooterShotImage) * 4);
  s.shooter_mask = cmap_addresses.at(set).get() + image_mask_record::size * disc::kShooterShotImage;
  s.weapon_point = Record{s.mask}.get(image_mask_record::weapon_point);
  s.weapon_length = Record{s.mask}.get(image_mask_record::weapon_length);
  return s;
}

void expect_shooter_shots(const ShotImagesSeen& s) {
  // A shot-image word of 1 takes one image, the last of the shooter's 24.
  static_assert(disc::kShooterShots == 1 && disc::kShooterShotImage == 24 - disc::kShooterShots);
  const std::vector<uint8_t> list = {uint8_t(s.image), uint8_t(projectile_type::list_end)};
  EXPECT_EQ(s.left, list);
  EXPECT_EQ(s.right, list);
  EXPECT_EQ(s.picture, s.shooter_picture);
  EXPECT_EQ(s.mask, s.shooter_mask);
  EXPECT_EQ(s.weapon_point, disc::kShooterShotRow * 18 + disc::kShooterShotColumn);
  EXPECT_EQ(s.weapon_length, disc::kShooterShotLength);
}

// ---- the game state -----------------------------------------------------------------------------

GameState game_state() {
  GameState g;
  for (uint32_t k = 0; k < save_data_area.size; ++k) g.save_data.push_back(uint8_t(read8(save_data_area.address() + k)));
  for (uint32_t k = 0; k < item_quantities.count; ++k) g.items.push_back(item_quantities.at(k).get());
  for (uint32_t k = 0; k < experiences.count; ++k) g.experiences.push_back(experiences.at(k).get());
  g.hearts = life_hearts.get();
  return g;
}

// ---- reach --------------------------------------------------------------------------------------

std::vector<std::function<void()>>& reach_scenarios() {
  static std::vector<std::function<void()>> scenarios;
  return scenarios;
}

std::vector<std::string> unreached_routines(size_t& entered) {
  reach = Reach{};
  reach.on = true;
  for (const auto& scenario : reach_scenarios()) {
    kit::finish();
    kit::reset();
    kit::set_mode(kit::Mode::yields, 2000);
    scenario();
    unwatch_reach();
  }
  reach.on = false;
  std::vector<std::string> missed;
  for (const RoutineName& r : kRoutines)
    if (!reach.entered.count(r.start)) missed.push_back(r.name);
  entered = reach.entered.size();
  return missed;
}

}  // namespace whole_game
