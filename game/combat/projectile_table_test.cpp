/*
 * Checks the projectile table against literal numbers: first the set-up of the 30 types, then the
 * creation of single records. The set-up test runs setup_projectile_types over a block filled with
 * a pattern, so that an entry the routine leaves alone can be told from one it writes. The
 * creation tests first call start(), because init_projectile reads its record group and image list
 * from the type. They then compare the returned D0, which is a byte offset into the records, and
 * the fields or raw bytes of the table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileTableTest = kit::Test;
namespace pr = projectile_record;
namespace pt = projectile_type;

// The game-global places of the image lists, as the module has them.
uint32_t a5(int32_t offset) { return cpu.a[5] + uint32_t(offset); }

// Copies emulated memory out, so that a whole region can be compared before and after a call and a
// stray write anywhere in it fails the test.
std::vector<uint8_t> bytes(uint32_t address, uint32_t n) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint8_t(read8(address + i));
  return v;
}
// The fill runs 11, 48, 85 and so on. As 37 is odd, no value comes back within 256 bytes, so
// shifted or cleared bytes show up.
void pattern(uint32_t address, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) write8(address + i, (i * 37 + 11) & 0xFF);
}

// One type as it should stand in memory. The lists are full addresses here, not offsets into the
// list block, and 0 means no list.
struct TypeRow {
  uint32_t type;
  uint32_t left, right;
  uint32_t group, stops, lands, outlives;
};
// Finds the entry through projectile_type_table, so the set-up must have placed the table before
// this is called.
void expect_type(const TypeRow& row) {
  SCOPED_TRACE(row.type);
  const Record t{projectile_type_table.get() + pt::size * row.type};
  EXPECT_EQ(t.get(pt::left_images), row.left);
  EXPECT_EQ(t.get(pt::right_images), row.right);
  EXPECT_EQ(t.get(pt::slot_group), row.group);
  EXPECT_EQ(t.get(pt::stops_at_walls), row.stops);
  EXPECT_EQ(t.get(pt::lands), row.lands);
  EXPECT_EQ(t.get(pt::outlives_screen), row.outlives);
}
}  // namespace

TEST_F(ProjectileTableTest, SetUpPlacesTheTablesAndTypesEveryTypeButTouchesNoRecord) {
  pattern(projectile_area.get(), 3072);
  const uint32_t block = projectile_area.get();
  // The 30 types take 12 bytes each, 360 in all, and the records start right behind them.
  const auto records_before = bytes(block + 360, 3072 - 360);
  // Types 8, 27 and 29 get no lists from the set-up, so their two longs must be saved now to be
  // compared afterwards.
  uint32_t lists_before[30][2];
  for (uint32_t t = 0; t < 30; ++t) {
    lists_before[t][0] = read32(block + 12 * t);
    lists_before[t][1] = read32(block + 12 * t + 4);
  }
  kit::call(setup_projectile_types_start);
  EXPECT_EQ(projectile_type_table.get(), block);
  EXPECT_EQ(projectile_table.get(), block + 360);
  EXPECT_EQ(environment_projectile_table.get(), playfield_table_area.get());
  EXPECT_EQ(bytes(block + 360, 3072 - 360), records_before);

  // The list block starts at A5 - 5410, the left list of type 4. Type 0's left list at offset 74
  // is therefore at -5410 + 74 = -5336.
  const TypeRow rows[] = {
      {0, a5(-5336), a5(-5334), 0, 1, 0, 0},  {1, 0, 0, 0, 1, 0, 0},
      {2, a5(-5394), a5(-5390), 1, 1, 0, 1},  {3, a5(-5402), a5(-5398), 1, 1, 0, 1},
      {4, a5(-5410), a5(-5406), 1, 1, 0, 1},  {5, a5(-5342), a5(-5340), 0, 1, 0, 0},
      {6, a5(-5344), a5(-5344), 0, 0, 1, 1},  {7, a5(-5346), a5(-5346), 0, 1, 0, 0},
      {25, a5(-5338), a5(-5338), 0, 0, 1, 1}, {26, a5(-5382), a5(-5382), 3, 0, 0, 1},
      {28, a5(-5386), a5(-5386), 3, 0, 0, 1},
  };
  for (const TypeRow& row : rows) expect_type(row);
  // These lists run downwards two bytes per type: type 9 is at -5348, type 10 at -5350 and type 24
  // at -5378.
  for (uint32_t t = 9; t <= 24; ++t) {
    const uint32_t list = a5(-(5348 + 2 * int32_t(t - 9)));
    expect_type({t, list, list, 2, 0, 0, 1});
  }
  EXPECT_EQ(Record{block + 12 * 9}.get(pt::left_images), a5(-5348));
  EXPECT_EQ(Record{block + 12 * 24}.get(pt::left_images), a5(-5378));
  // No lists for these: the block's longs stay.
  for (uint32_t t : {8u, 27u, 29u}) expect_type({t, lists_before[t][0], lists_before[t][1], 2, 0, 0, 1});
}

namespace {
// init_projectile's arguments in order.
struct Args {
  uint32_t type, x, y, speed_x, speed_y, gravity, launches, delay, period, flight, damage;
};
// The order must match init_projectile's frame, since the routine knows its arguments only by
// position.
uint32_t create(const Args& a) {
  return kit::call(init_projectile_start, {a.type, a.x, a.y, a.speed_x, a.speed_y, a.gravity, a.launches, a.delay,
                                           a.period, a.flight, a.damage});
}
// Turns a negative speed into the two's complement long that the routine expects, so -8 is passed
// as 0xFFFFFFF8.
uint32_t neg(int32_t v) { return uint32_t(v); }

// Types come first, then free records: without a free record in the type's group, init_projectile
// creates nothing.
void start() {
  world::projectile_types();
  world::free_projectiles();
}
}  // namespace

TEST_F(ProjectileTableTest, CreationFillsTheFirstFreeRecordOfTheGroup) {
  struct Case {
    const char* what;
    uint32_t delay;
    uint8_t state, timer;
  };
  // Without a delay the shot flies at once and its timer takes the period, 9. With a delay of 5 it
  // waits and the timer takes the 5.
  for (const Case& c : {Case{"at once", 0, 1, 9}, Case{"delayed", 5, 0, 5}}) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    // Only the screen position is scrolled: 150 - 100 = 50 and 40 - 20 = 20. The start and fine
    // positions stay in unscrolled cells.
    scroll_x.set(100);
    scroll_y.set(20);
    // The two lists differ in length, so taking the wrong one would show in the frame as well as
    // in the list address: frame 2 for three images, 0 for one.
    const uint32_t right = world::image_list(2, world::Side::right, {50, 51, 52});
    world::image_list(2, world::Side::left, {53});
    const uint32_t d0 = create({2, 150, 40, 16, neg(-8), 3, 7, c.delay, 9, 11, 13});
    EXPECT_EQ(d0, 400u) << "the offset of record 10";
    // The start is one move back: 150 - 16 / 8 = 148 and 40 - (-8 / 8) = 41. The fine values are
    // those times 8, 1184 and 328.
    world::Projectile want{.type = 2,
                           .state = c.state,
                           .screen_x = 50,
                           .screen_y = 20,
                           .old_screen_x = 50,
                           .old_screen_y = 20,
                           .start_x = 148,
                           .start_y = 41,
                           .fine_x = 1184,
                           .fine_y = 328,
                           .speed_x = 16,
                           .speed_y = -8,
                           .launch_speed_x = 16,
                           .launch_speed_y = -8,
                           .gravity = 3,
                           .frame = 2,
                           .image_list = right,
                           .visible = 0,
                           .was_visible = 0,
                           .launches = 7,
                           .launch_period = 9,
                           .launch_timer = c.timer,
                           .flight_time = 11,
                           .flight_left = 11,
                           .damage = 13};
    EXPECT_EQ(world::read_projectile(10), want);
    for (uint32_t n : {9u, 11u}) EXPECT_EQ(world::read_projectile(n).state, pr::state_free) << n;
  }
}

TEST_F(ProjectileTableTest, ArgumentsAreCutToTheirFieldsAndTheStartIsOneMoveBack) {
  struct Case {
    const char* what;
    int32_t speed_x, speed_y;
    int16_t start_x, start_y;
    bool left;
  };
  // The division cuts towards zero. A speed of -13 gives -1 and a start of 300 + 1 = 301, while -5
  // gives 0 and leaves the start at 300.
  const Case cases[] = {
      {"-5 / 8 is 0", -5, 5, 300, 60, true},
      {"-13 / 8 is -1", -13, 13, 301, 59, true},
      {"a speed of 0 takes the right list", 0, -16, 300, 62, false},
      {"-8 exactly", -8, 8, 301, 59, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    const uint32_t left = world::image_list(3, world::Side::left, {40});
    const uint32_t right = world::image_list(3, world::Side::right, {41, 42});
    // The last arguments are wider than a byte. The delay of 0 makes the launch timer take the
    // period too, so 0x304 must arrive as 4 in both fields.
    create({3, 300, 60, neg(c.speed_x), neg(c.speed_y), 0x1FE, 0x102, 0, 0x304, 0x405, 0x506});
    const world::Projectile p = world::read_projectile(10);
    EXPECT_EQ(p.start_x, c.start_x);
    EXPECT_EQ(p.start_y, c.start_y);
    EXPECT_EQ(p.fine_x, int16_t(c.start_x * 8));
    EXPECT_EQ(p.image_list, c.left ? left : right);
    EXPECT_EQ(p.frame, c.left ? 0 : 1);
    // Only the low bytes.
    EXPECT_EQ(p.gravity, 0xFE);
    EXPECT_EQ(p.launches, 2);
    EXPECT_EQ(p.launch_period, 4);
    EXPECT_EQ(p.launch_timer, 4);
    EXPECT_EQ(p.flight_time, 5);
    EXPECT_EQ(p.damage, 6);
  }
  // 16-bit fields: a start of 5,000 cells is 40,000 eighths, which wraps.
  kit::reset();
  start();
  // With a speed of 0 the start is exactly x, so the wrapped value is 40000 - 65536 = -25536.
  create({3, 5000, 0, 0, 0, 0, 1, 0, 0, 0, 0});
  EXPECT_EQ(world::read_projectile(10).fine_x, int16_t(40000 - 65536));
}

TEST_F(ProjectileTableTest, AFullGroupCreatesNothingAndGroupsDoNotOverflow) {
  start();
  world::image_lists(0, {1});
  // Waiting and flying records alternate, because both must count as taken.
  for (uint32_t n = 0; n < 10; ++n) world::projectile(n, {.type = 0, .state = uint8_t(n % 2 ? 1 : 0)});
  // The 2000 bytes are all 50 records of 40 bytes, so a shot spilling into record 10 would be
  // noticed.
  const auto before = bytes(projectile_table.get(), 2000);
  // D0 does not report the failure: a shot created in record 9 would return 9 * 40 = 360 as well.
  EXPECT_EQ(create({0, 10, 10, 8, 0, 0, 1, 0, 0, 0, 1}), 360u) << "record 9 was the last looked at";
  EXPECT_EQ(bytes(projectile_table.get(), 2000), before);

  // The effects share the enemies' last group.
  world::projectile(20, {.type = 9, .state = 1});
  world::projectile(21, {.type = 9, .state = 5});
  world::image_lists(26, {60, 61});
  world::image_lists(28, {62});
  // Records 20 and 21 are taken, so the first effect gets record 22, at 22 * 40 = 880, and the
  // next one record 23, at 920.
  EXPECT_EQ(create({26, 10, 10, 0, 0, 0, 1, 0, 0, 3, 0}), 880u);
  EXPECT_EQ(create({28, 10, 10, 0, 0, 0, 1, 0, 0, 3, 0}), 920u);
  EXPECT_EQ(world::read_projectile(22).type, 26);
  EXPECT_EQ(world::read_projectile(23).type, 28);
  for (uint32_t n = 10; n < 20; ++n) EXPECT_EQ(world::read_projectile(n).state, pr::state_free) << n;

  // A full last group: D0 names record 49.
  for (uint32_t n = 20; n < 50; ++n) world::projectile(n, {.type = 9, .state = 0});
  EXPECT_EQ(create({28, 10, 10, 0, 0, 0, 1, 0, 0, 3, 0}), 1960u);
}

TEST_F(ProjectileTableTest, TheFrameIsTheLastImageBeforeThe255AndZeroWithoutOne) {
  struct Case {
    const char* what;
    std::vector<uint8_t> list;
    uint8_t frame;
  };
  std::vector<uint8_t> late(256, 7);
  // Byte 254 is the last one searched. The 255 is found there with D1 at 253, which becomes the
  // frame.
  late[254] = 255;
  std::vector<uint8_t> none(300, 7);
  none[255] = 255;  // past the bytes looked at
  // The search begins at byte 1 and finds a 255 at once, with D1 still 0.
  std::vector<uint8_t> first(4, 255);
  const Case cases[] = {
      {"one image", {9, 255}, 0},
      {"three images", {9, 8, 7, 255}, 2},
      {"the 255 at byte 254", late, 253},
      {"no 255 in the first 255 bytes", none, 0},
      {"byte 0 is never tested", first, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    const uint32_t list = world::loose_image_list(0, c.list);
    // The set-up leaves type 1 without lists, so the test supplies them. Both sides get the same
    // one, which takes the direction out of the result.
    world::type_lists(1, list, list);
    create({1, 10, 10, 8, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(world::read_projectile(0).frame, c.frame);
  }
}
