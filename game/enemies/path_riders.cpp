// Path riders (move type 5): they travel to and fro along a track of blocks 12, 53 and 93
// between two turning columns, keep a row of floor (code 3) for the hero in the row above
// them, carry the hero standing in their riding box, and play one of three macros. And the
// removal of the blocks that riders and move types 7 and 8 hold in the map, at a continue.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;
namespace m5 = sprite_record::move_5;
namespace rider = enemy_definition::type_5;

constexpr int32_t kCarriedBehind = 2;             // the hero's place after a turn

// Images that show the rider without its floor.
constexpr uint32_t kNoPathImage1 = 8, kNoPathImage2 = 11;

constexpr uint32_t kBlock93 = 93;
constexpr uint32_t kChanceAlways = 10, kChanceDividend = 100, kChanceBelow = 10;

constexpr uint32_t kLastEnemy = 20;

int32_t path_first(uint32_t slot) {
  return x_of(slot) - (sprite_of(slot).get(spr::facing) == kFacingRight ? kPathLeftOfRight : kPathLeftOfLeft);
}

// Moves the slot's foot point and image together.
void move_x(uint32_t slot, int32_t d) {
  position_of(slot).set(position_record::x, uint32_t(x_of(slot) + d));
  slot_x.at(slot).set(slot_x.at(slot).get() + uint32_t(d));
}
void move_y(uint32_t slot, int32_t d) {
  position_of(slot).set(position_record::y, uint32_t(y_of(slot) + d));
  slot_y.at(slot).set(slot_y.at(slot).get() + uint32_t(d));
}

// Macro n becomes the slot's own from its first word, with `passes` to play.
void start_macro(uint32_t slot, uint32_t n, uint32_t passes) {
  slot_macro_pointer.at(slot).set(macro_start(n));
  slot_frame_counter.at(slot).set(0);
  const Record s = sprite_of(slot);
  s.set(m5::current_macro, n);
  s.set(m5::passes_left, passes);
}

bool guide(Record m) { return m.get(motion_record::block_53) || m.get(motion_record::block_93); }
bool code_12(Record m) { return m.get(motion_record::block_12) != 0; }
// A probe of (x + dx, y + dy) into the slot's motion_record; D6 holds dx.
void push_probe(uint32_t slot, int32_t along, int32_t dy) {
  push_args({uint32_t(x_of(slot)) + (along ? cpu.d[6] : 0), y_of(slot) + dy, motion_of(slot).address});
}
// move_type_5's D6: the rider's x as the frame began, until the hero has been carried; from
// the macro step on, the word index at which an end mark was met.
uint32_t& start_x() { return cpu.d[6]; }
uint32_t& end_mark_index() { return cpu.d[6]; }
}  // namespace

// move_type_5(slot): D7 the slot, D6 x0 then the index at which an end mark was met, D5 y0,
// D4 the riding answer, D3 the turned flag; A3 the sprite_record, A4 the enemy_definition;
// D0 and D1 results, the random number and the quotient.
ROUTINE(move_type_5, 0x1108FC, 0x110FC0) {
  BEGIN(move_type_5)
    COUNT(10);
    link(6, 0);
    movem_push(regs_d(3, 7) | regs_a(3, 4));
    cpu.d[7] = slot_arg();
    cpu.a[3] = sprite_of(cpu.d[7]).address;
    cpu.a[4] = definition_of(cpu.d[7]).address;
    cpu.d[3] = 0;
    push_long(frame_arg(0));
    CALL(restore_quembar_path, 0x110930)
    COUNT(8);
    cpu.a[7] += 4;
    start_x() = uint32_t(x_of(cpu.d[7]));
    cpu.d[5] = uint32_t(y_of(cpu.d[7]));
    push_args({Record{cpu.a[3]}.get(spr::facing) == kFacingLeft ? riding_box_left.address() : riding_box_right.address(), 1,
               frame_arg(0)});
    CALL_ADDR(check_riding_box_start, 0x110970)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[4] = cpu.d[0];
    if (tested(cpu.d[4]) != 0) hero_sprite_record.at(0).set(spr::riding, 1);
    COUNT(3);
    if (Record{cpu.a[3]}.get(m5::turn_x) != x_of(cpu.d[7])) GOTO(0x1109E0);
    COUNT(10);
    {
      const Record s{cpu.a[3]};
      const Record d{cpu.a[4]};
      cpu.d[3] = 1;
      if (s.get(spr::facing) == kFacingRight) {
        slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kLeftEdge));
        s.set(spr::facing, uint32_t(kFacingLeft));
        s.set(m5::image_offset, kLeftImages);
        s.set(m5::turn_x, uint32_t(d.get(rider::left_turn_x)));
      } else {
        slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kRightEdge));
        s.set(spr::facing, uint32_t(kFacingRight));
        s.set(m5::image_offset, 0);
        s.set(m5::turn_x, uint32_t(d.get(rider::right_turn_x)));
      }
    }
  LABEL(0x1109E0)
    // Right after a turn onto its own turning column the rider stands for a frame.
    COUNT(3);
    if (Record{cpu.a[3]}.get(m5::turn_x) == x_of(cpu.d[7])) GOTO(0x110A40);
    COUNT(4);
    push_args({frame_arg(0), Record{cpu.a[3]}.get(spr::facing) == kFacingLeft ? -1 : 1});
    CALL(move_type_5_or_6_1_block, 0x110A20)
    COUNT(3);
    cpu.a[7] += 8;
    // The track ends here: back the other way from the next frame.
    if (tested(cpu.d[0]) != 0) Record{cpu.a[3]}.set(m5::turn_x, uint32_t(x_of(cpu.d[7])) & 0xFFFF);
  LABEL(0x110A40)
    COUNT(2);
    if (cpu.d[4] == 0) GOTO(0x110B80);
    COUNT(3);
    if (!code_12(motion_of(cpu.d[7]))) GOTO(0x110AA0);
    COUNT(3);
    push_args({x_of(cpu.d[7]), y_of(cpu.d[7]) - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x110A80)
    COUNT(2);
    cpu.a[7] += 8;
    hero_motion_record.at(0).set(motion_record::block_12, cpu.d[0]);
  LABEL(0x110AA0)
    // The hero goes where the rider went: up and down always, along unless it turned.
    COUNT(12);
    {
      const Record hero = hero_position_record.at(0);
      const uint32_t dy = uint32_t(y_of(cpu.d[7])) - cpu.d[5];
      hero.set(position_record::y, uint32_t(hero.get(position_record::y)) + dy);
      hero.set(position_record::screen_y, uint32_t(hero.get(position_record::screen_y)) + dy);
      slot_y.at(0).set(slot_y.at(0).get() + dy);
      hero_sprite_record.at(0).set(spr::moved, 1);
    }
    COUNT(2);
    if (cpu.d[3] == 0) GOTO(0x110B40);
    COUNT(14);
    {
      const Record hero = hero_position_record.at(0);
      const int32_t facing = Record{cpu.a[3]}.get(spr::facing);
      const int32_t d = facing == kFacingLeft ? -kCarriedBehind : kCarriedBehind;
      hero.set(position_record::x, uint32_t(x_of(cpu.d[7]) - d));
      hero.set(position_record::screen_x, uint32_t(hero.get(position_record::x)) - scroll_x.get());
      slot_x.at(0).set(uint32_t(hero.get(position_record::screen_x) - (facing == kFacingLeft ? kLeftEdge : kRightEdge)));
      hero_sprite_record.at(0).set(spr::facing, uint32_t(facing));
    }
    GOTO(0x110B80);
  LABEL(0x110B40)
    COUNT(8);
    {
      const Record hero = hero_position_record.at(0);
      const uint32_t dx = uint32_t(x_of(cpu.d[7])) - start_x();
      hero.set(position_record::x, uint32_t(hero.get(position_record::x)) + dx);
      hero.set(position_record::screen_x, uint32_t(hero.get(position_record::screen_x)) + dx);
      slot_x.at(0).set(slot_x.at(0).get() + dx);
    }
  LABEL(0x110B80)
    COUNT(8);
    push_args({path_first(cpu.d[7]), y_of(cpu.d[7]) - 1, kPathBlocks, save_area(cpu.d[7]), kPathCode});
    CALL_ADDR(write_sprite_blocks_start, 0x110BB0)
    COUNT(8);
    cpu.a[7] += 20;
    write16(save_area(cpu.d[7]) + kPathColumn, uint32_t(path_first(cpu.d[7])));
    write16(save_area(cpu.d[7]) + kPathRow, uint32_t(y_of(cpu.d[7]) - 1));
    push_args({x_of(cpu.d[7]), y_of(cpu.d[7])});
    CALL_ADDR(old_get_sprite_block_start, 0x110BE0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kBlock93) GOTO(0x110C20);
    COUNT(3);
    if (Record{cpu.a[3]}.get(m5::current_macro) == Record{cpu.a[4]}.get(rider::block_93_macro)) GOTO(0x110C20);
    // A number past macro_table is never started, like 0.
    COUNT(3);
    if (playable_macro(Record{cpu.a[4]}.get(rider::block_93_macro)))
      start_macro(cpu.d[7], Record{cpu.a[4]}.get(rider::block_93_macro),
                  Record{cpu.a[4]}.get(rider::block_93_macro_passes));
    GOTO(0x110D00);
  LABEL(0x110C20)
    COUNT(3);
    if (Record{cpu.a[4]}.get(rider::chance_interval) == 0) GOTO(0x110D00);
    COUNT(4);
    {
      const Record s{cpu.a[3]};
      s.set(m5::chance_countdown, s.get(m5::chance_countdown) - 1);
      if (s.get(m5::chance_countdown) != 0) GOTO(0x110D00);
      s.set(m5::chance_countdown, Record{cpu.a[4]}.get(rider::chance_interval));
    }
    COUNT(8);
    {
      const Record s{cpu.a[3]};
      const Record d{cpu.a[4]};
      const uint32_t chance_macro = d.get(rider::chance_macro);
      if (!playable_macro(chance_macro) || d.get(rider::macro_chance) == 0 ||
          s.get(m5::current_macro) == chance_macro || s.get(m5::current_macro) == d.get(rider::block_93_macro))
        GOTO(0x110D00);
      if (d.get(rider::macro_chance) == kChanceAlways) GOTO(0x110CC0);
    }
    COUNT(1);
    CALL_ADDR(randomize_start, 0x110C60)
    COUNT(5);
    cpu.d[1] = kChanceDividend;
    op_divs_w(1, Record{cpu.a[4]}.get(rider::macro_chance), 0x110C76);
    cpu.d[1] = uint32_t(int32_t(int16_t(cpu.d[1])));
    // A chance above 100 leaves no quotient to divide by: it starts the macro, as 11-100 do.
    if (cpu.d[1] == 0) GOTO(0x110CC0);
    CALL_ADDR(smod32_start, 0x110C90)
    COUNT(2);
    if (int32_t(cpu.d[0]) >= int32_t(kChanceBelow)) GOTO(0x110D00);
  LABEL(0x110CC0)
    COUNT(10);
    {
      const Record d{cpu.a[4]};
      start_macro(cpu.d[7], d.get(rider::chance_macro), d.get(rider::chance_macro_passes));
      Record{cpu.a[3]}.set(spr::delay_count, d.get(rider::chance_macro_delay));
      Record{cpu.a[3]}.set(spr::delay, d.get(rider::chance_macro_delay));
    }
  LABEL(0x110D00)
    // The default macro steps only on a turn, unless it is one of the other two.
    COUNT(4);
    if (cpu.d[3] == 0 && Record{cpu.a[3]}.get(m5::current_macro) != Record{cpu.a[4]}.get(rider::block_93_macro) &&
        Record{cpu.a[3]}.get(m5::current_macro) != Record{cpu.a[4]}.get(rider::chance_macro))
      GOTO(0x110FA0);
    COUNT(2);
    slot_frame_counter.at(cpu.d[7]).set(slot_frame_counter.at(cpu.d[7]).get() + 1);
  LABEL(0x110D40)
    COUNT(5);
    cpu.d[1] = read16(slot_macro_pointer.at(cpu.d[7]).get() + 2 * slot_frame_counter.at(cpu.d[7]).get());
    if (cpu.d[1] != macro_word::pass_end) GOTO(0x110E00);
    COUNT(6);
    end_mark_index() = slot_frame_counter.at(cpu.d[7]).get();
    {
      const Record s{cpu.a[3]};
      s.set(m5::passes_left, s.get(m5::passes_left) - 1);
      if (s.get(m5::passes_left) == 0) {
        COUNT(5);
        const uint32_t n = Record{cpu.a[4]}.get(rider::default_macro);
        slot_macro_pointer.at(cpu.d[7]).set(macro_start(n));
        s.set(m5::current_macro, n);
        s.set(m5::passes_left, 0);
      }
    }
    COUNT(2);
    slot_frame_counter.at(cpu.d[7]).set(0);
    // An end mark at word 0 is a macro with no words: the pass is counted and the call ends,
    // where the loop would otherwise turn for ever.
    if (end_mark_index() == 0) GOTO(0x110FA0);
    BACK_EDGE(0x110D40);
  LABEL(0x110E00)
    COUNT(5);
    push_args({frame_arg(0), Record{cpu.a[3]}.get(m5::image_offset), cpu.d[1]});
    CALL_ADDR(get_new_macro_image_start, 0x110E30)
    COUNT(4);
    cpu.a[7] += 12;
    if (slot_image_index.at(cpu.d[7]).get() != kNoPathImage1 && slot_image_index.at(cpu.d[7]).get() != kNoPathImage2)
      GOTO(0x110FA0);
    COUNT(2);
    push_long(frame_arg(0));
    CALL(restore_quembar_path, 0x110E80)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x110FA0)
    COUNT(3);
    movem_pop(regs_d(3, 7) | regs_a(3, 4));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_type_5, 0x110930, 0x110970, 0x1109E0, 0x110A20, 0x110A40, 0x110A80, 0x110AA0, 0x110B40,
                 0x110B80, 0x110BB0, 0x110BE0, 0x110C20, 0x110C60, 0x110C90, 0x110CC0, 0x110D00, 0x110D40, 0x110E00,
                 0x110E30, 0x110E80, 0x110FA0);

// restore_quembar_path(slot): A0 the slot's save area.
ROUTINE(restore_quembar_path, 0x110FC0, 0x111096) {
  BEGIN(restore_quembar_path)
    // Where the path was laid, not where the rider stands now: a macro step, an alternate
    // macro or the combat code may have moved it since.
    COUNT(10);
    link(6, 0);
    cpu.a[0] = save_area(slot_arg());
    push_args({int16_t(read16(cpu.a[0] + kPathColumn)), int16_t(read16(cpu.a[0] + kPathRow)), kPathBlocks, cpu.a[0]});
    CALL_ADDR(restore_sprite_blocks_start, 0x111000)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(restore_quembar_path, 0x111000);

// move_type_5_or_6_1_block(slot, dx): D7 the slot, D6 dx, D0 the result.
ROUTINE(move_type_5_or_6_1_block, 0x111096, 0x111478) {
  BEGIN(move_type_5_or_6_1_block)
    COUNT(7);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = slot_arg();
    cpu.d[6] = frame_arg(1);
    push_probe(cpu.d[7], 1, -1);
    CALL_ADDR(get_sprite_block_start, 0x1110C0)
    COUNT(3);
    cpu.a[7] += 12;
    if (!code_12(motion_of(cpu.d[7]))) GOTO(0x1110F0);
    COUNT(4);
    move_x(cpu.d[7], int32_t(cpu.d[6]));
    move_y(cpu.d[7], -1);
    GOTO(0x111400);
  LABEL(0x1110F0)
    COUNT(2);
    if (!guide(motion_of(cpu.d[7]))) GOTO(0x111180);
  LABEL(0x111100)
    // Up the guide column ahead to its top block; the map's edge reads as wall and ends it.
    COUNT(4);
    move_y(cpu.d[7], -1);
    push_probe(cpu.d[7], 1, -1);
    CALL_ADDR(get_sprite_block_start, 0x111130)
    COUNT(3);
    cpu.a[7] += 12;
    if (guide(motion_of(cpu.d[7]))) BACK_EDGE(0x111100);
    COUNT(2);
    move_x(cpu.d[7], int32_t(cpu.d[6]));
    GOTO(0x111400);
  LABEL(0x111180)
    COUNT(3);
    push_probe(cpu.d[7], 1, 0);
    CALL_ADDR(get_sprite_block_start, 0x1111A0)
    COUNT(3);
    cpu.a[7] += 12;
    if (!code_12(motion_of(cpu.d[7])) && !guide(motion_of(cpu.d[7]))) GOTO(0x111200);
    COUNT(2);
    move_x(cpu.d[7], int32_t(cpu.d[6]));
    GOTO(0x111400);
  LABEL(0x111200)
    COUNT(3);
    push_probe(cpu.d[7], 1, 1);
    CALL_ADDR(get_sprite_block_start, 0x111220)
    COUNT(3);
    cpu.a[7] += 12;
    if (!code_12(motion_of(cpu.d[7]))) GOTO(0x111250);
    COUNT(4);
    move_x(cpu.d[7], int32_t(cpu.d[6]));
    move_y(cpu.d[7], 1);
    GOTO(0x111400);
  LABEL(0x111250)
    COUNT(2);
    if (!guide(motion_of(cpu.d[7]))) GOTO(0x111300);
  LABEL(0x111260)
    COUNT(4);
    move_y(cpu.d[7], 1);
    push_probe(cpu.d[7], 1, 1);
    CALL_ADDR(get_sprite_block_start, 0x111280)
    COUNT(3);
    cpu.a[7] += 12;
    if (guide(motion_of(cpu.d[7]))) BACK_EDGE(0x111260);
    COUNT(2);
    move_x(cpu.d[7], int32_t(cpu.d[6]));
    GOTO(0x111400);
  LABEL(0x111300)
    COUNT(3);
    push_probe(cpu.d[7], 0, 1);
    CALL_ADDR(get_sprite_block_start, 0x111320)
    COUNT(3);
    cpu.a[7] += 12;
    if (!code_12(motion_of(cpu.d[7]))) GOTO(0x111350);
    COUNT(2);
    move_y(cpu.d[7], 1);
    GOTO(0x111400);
  LABEL(0x111350)
    COUNT(2);
    if (!guide(motion_of(cpu.d[7]))) GOTO(0x111410);
  LABEL(0x111360)
    COUNT(4);
    move_y(cpu.d[7], 1);
    push_probe(cpu.d[7], 0, 1);
    CALL_ADDR(get_sprite_block_start, 0x111380)
    COUNT(3);
    cpu.a[7] += 12;
    if (guide(motion_of(cpu.d[7]))) BACK_EDGE(0x111360);
  LABEL(0x111400)
    COUNT(1);
    set_d0(0);
    GOTO(0x111420);
  LABEL(0x111410)
    // Nothing to follow.
    COUNT(1);
    set_d0(1);
  LABEL(0x111420)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_type_5_or_6_1_block, 0x1110C0, 0x1110F0, 0x111100, 0x111130, 0x111180, 0x1111A0, 0x111200,
                 0x111220, 0x111250, 0x111260, 0x111280, 0x111300, 0x111320, 0x111350, 0x111360, 0x111380, 0x111400,
                 0x111410, 0x111420);

// erase_riding_paths(): D7 the slot, D0 its move_type.
ROUTINE(erase_riding_paths, 0x112B30, 0x112CB8) {
  BEGIN(erase_riding_paths)
    COUNT(3);
    movem_push(kD7);
    cpu.d[7] = 1;
  LABEL(0x112B3A)
    COUNT(2);
    if (cpu.d[7] > kLastEnemy) GOTO(0x112CA8);
    COUNT(3);
    if (slot_active.at(cpu.d[7]).get() == 0) GOTO(0x112C90);
    COUNT(3);
    cpu.d[0] = sprite_of(cpu.d[7]).get(spr::move_type);
    if (cpu.d[0] == 5) GOTO(0x112B70);
    COUNT(1);
    if (cpu.d[0] == 7) GOTO(0x112BA0);
    COUNT(1);
    if (cpu.d[0] == 8) GOTO(0x112C40);
    GOTO(0x112C90);
  LABEL(0x112B70)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(restore_quembar_path, 0x112B80)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x112C90);
  LABEL(0x112BA0)
    COUNT(6);
    push_args({uint32_t(x_of(cpu.d[7])) - kColumnSide, uint32_t(y_of(cpu.d[7])) - kColumnRise, kColumnBlocks,
               save_area(cpu.d[7])});
    CALL_ADDR(restore_vert_blocks_start, 0x112BD0)
    COUNT(7);
    cpu.a[7] += 16;
    push_args({uint32_t(x_of(cpu.d[7])) + kColumnSide, uint32_t(y_of(cpu.d[7])) - kColumnRise, kColumnBlocks,
               save_area2(cpu.d[7])});
    CALL_ADDR(restore_vert_blocks_start, 0x112C10)
    COUNT(1);
    cpu.a[7] += 16;
    GOTO(0x112C90);
  LABEL(0x112C40)
    COUNT(6);
    push_args({uint32_t(x_of(cpu.d[7])) - kDoorLeft, uint32_t(y_of(cpu.d[7])) - 1, kDoorBlocks, save_area(cpu.d[7])});
    CALL_ADDR(restore_sprite_blocks_start, 0x112C60)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x112C90)
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x112B3A);
  LABEL(0x112CA8)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(erase_riding_paths, 0x112B3A, 0x112B70, 0x112B80, 0x112BA0, 0x112BD0, 0x112C10, 0x112C40, 0x112C60,
                 0x112C90, 0x112CA8);
