// What a dead enemy leaves where it fell: a small tool, fixed or by chance, that lies for 80
// frames, or the permanent tool it carried, which from then on lies in this place until it
// is picked up. The module's jump table says which drop kind gives which.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kLastDropIndex = 22;       // drop kinds 1-23
constexpr uint32_t kSwitchBase = 0x10172A;    // displacements count from here
constexpr uint32_t kSwitchTable = 0x10172C;   // one word per drop kind, in the module's code
constexpr uint32_t kSmallTool = 1;            // id 100 + kind
constexpr uint32_t kPermTool = 0;             // id = the tool's own
constexpr uint32_t kSmallToolTimer = 80;      // frames
constexpr uint32_t kDropOffset = 7;           // from the enemy's cell to the tool's

uint32_t drop_x() { return frame_arg(1) + kDropOffset; }
uint32_t drop_y() { return frame_arg(2) + kDropOffset; }
}  // namespace

// leave_item(kind, x, y): D0 the table index, then the random value or the gate; D1 the divisor;
// D6 the tool kind of a permanent tool; D7 the small tool's kind, or the permanent tool.
ROUTINE(leave_item, 0x101704, 0x101986) {
  BEGIN(leave_item)
    COUNT(6);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[0] = frame_arg(0) - 1;
    if (cpu.d[0] > kLastDropIndex) GOTO(0x10176A);
    // The computed jump: base + the table's signed word for the kind. A displacement that
    // names none of the handlers goes to the dispatcher as the next address to run.
    COUNT(3);
    cpu.d[0] = kSwitchBase + uint32_t(int16_t(read16(kSwitchTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x10175A) GOTO(0x10175A);
    if (cpu.d[0] == 0x101762) GOTO(0x101762);
    if (cpu.d[0] == 0x10176A) GOTO(0x10176A);
    if (cpu.d[0] == 0x101772) GOTO(0x101772);
    if (cpu.d[0] == 0x10178E) GOTO(0x10178E);
    if (cpu.d[0] == 0x1017AA) GOTO(0x1017AA);
    if (cpu.d[0] == 0x1017DA) GOTO(0x1017DA);
    if (cpu.d[0] == 0x1017EE) GOTO(0x1017EE);
    if (cpu.d[0] == 0x101802) GOTO(0x101802);
    if (cpu.d[0] == 0x101816) GOTO(0x101816);
    if (cpu.d[0] == 0x10182A) GOTO(0x10182A);
    if (cpu.d[0] == 0x10183E) GOTO(0x10183E);
    if (cpu.d[0] == 0x101852) GOTO(0x101852);
    if (cpu.d[0] == 0x101866) GOTO(0x101866);
    if (cpu.d[0] == 0x10187A) GOTO(0x10187A);
    if (cpu.d[0] == 0x10188E) GOTO(0x10188E);
    if (cpu.d[0] == 0x1018A2) GOTO(0x1018A2);
    if (cpu.d[0] == 0x1018B4) GOTO(0x1018B4);
    if (cpu.d[0] == 0x1018C6) GOTO(0x1018C6);
    if (cpu.d[0] == 0x1018D8) GOTO(0x1018D8);
    if (cpu.d[0] == 0x1018EA) GOTO(0x1018EA);
    if (cpu.d[0] == 0x1018FC) GOTO(0x1018FC);
    if (cpu.d[0] == 0x10190E) GOTO(0x10190E);
    JUMP(cpu.d[0]);
  LABEL(0x10175A)
    COUNT(2);
    cpu.d[7] = 2;
    GOTO(0x101920);
  LABEL(0x101762)
    COUNT(2);
    cpu.d[7] = 3;
    GOTO(0x101920);
  LABEL(0x10176A)
    COUNT(2);
    cpu.d[7] = 4;
    GOTO(0x101920);
  // The chances take the value randomize answers, never the seed itself.
  LABEL(0x101772)
    COUNT(1);
    CALL_ADDR(randomize_start, 0x101778)
    COUNT(2);
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x101780)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x101788);
    COUNT(2);
    cpu.d[7] = 2;
    GOTO(0x101920);
  LABEL(0x101788)
    COUNT(2);
    cpu.d[7] = 3;
    GOTO(0x101920);
  LABEL(0x10178E)
    COUNT(1);
    CALL_ADDR(randomize_start, 0x101794)
    COUNT(2);
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x10179C)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x1017A4);
    COUNT(2);
    cpu.d[7] = 3;
    GOTO(0x101920);
  LABEL(0x1017A4)
    COUNT(2);
    cpu.d[7] = 4;
    GOTO(0x101920);
  // One in five gives kind 4; otherwise a second draw picks 2 or 3.
  LABEL(0x1017AA)
    COUNT(1);
    CALL_ADDR(randomize_start, 0x1017B0)
    COUNT(2);
    cpu.d[1] = 5;
    CALL_ADDR(smod32_start, 0x1017B8)
    COUNT(3);
    if (cpu.d[0] != 1) GOTO(0x1017C2);
    COUNT(2);
    cpu.d[7] = 4;
    GOTO(0x101920);
  LABEL(0x1017C2)
    COUNT(1);
    CALL_ADDR(randomize_start, 0x1017C8)
    COUNT(2);
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x1017D0)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x1017D6);
    COUNT(2);
    cpu.d[7] = 2;
    GOTO(0x101920);
  LABEL(0x1017D6)
    COUNT(2);
    cpu.d[7] = 3;
    GOTO(0x101920);
  // The permanent tools the enemies carry: tool, tool kind, gate experience.
  LABEL(0x1017DA)
    COUNT(4);
    cpu.d[7] = 54;
    cpu.d[6] = 16;
    cpu.d[0] = 163;
    GOTO(0x101944);
  LABEL(0x1017EE)
    COUNT(4);
    cpu.d[7] = 52;
    cpu.d[6] = 14;
    cpu.d[0] = 162;
    GOTO(0x101944);
  LABEL(0x101802)
    COUNT(4);
    cpu.d[7] = 1;
    cpu.d[6] = 5;
    cpu.d[0] = 164;
    GOTO(0x101944);
  LABEL(0x101816)
    COUNT(4);
    cpu.d[7] = 5;
    cpu.d[6] = 5;
    cpu.d[0] = 165;
    GOTO(0x101944);
  LABEL(0x10182A)
    COUNT(4);
    cpu.d[7] = 7;
    cpu.d[6] = 5;
    cpu.d[0] = 166;
    GOTO(0x101944);
  LABEL(0x10183E)
    COUNT(4);
    cpu.d[7] = 8;
    cpu.d[6] = 5;
    cpu.d[0] = 167;
    GOTO(0x101944);
  LABEL(0x101852)
    COUNT(4);
    cpu.d[7] = 9;
    cpu.d[6] = 5;
    cpu.d[0] = 168;
    GOTO(0x101944);
  LABEL(0x101866)
    COUNT(4);
    cpu.d[7] = 10;
    cpu.d[6] = 5;
    cpu.d[0] = 169;
    GOTO(0x101944);
  LABEL(0x10187A)
    COUNT(4);
    cpu.d[7] = 11;
    cpu.d[6] = 5;
    cpu.d[0] = 170;
    GOTO(0x101944);
  LABEL(0x10188E)
    COUNT(4);
    cpu.d[7] = 12;
    cpu.d[6] = 5;
    cpu.d[0] = 171;
    GOTO(0x101944);
  LABEL(0x1018A2)
    COUNT(4);
    cpu.d[7] = 13;
    cpu.d[6] = 5;
    cpu.d[0] = 172;
    GOTO(0x101944);
  LABEL(0x1018B4)
    COUNT(4);
    cpu.d[7] = 14;
    cpu.d[6] = 5;
    cpu.d[0] = 173;
    GOTO(0x101944);
  LABEL(0x1018C6)
    COUNT(4);
    cpu.d[7] = 15;
    cpu.d[6] = 5;
    cpu.d[0] = 174;
    GOTO(0x101944);
  LABEL(0x1018D8)
    COUNT(4);
    cpu.d[7] = 16;
    cpu.d[6] = 5;
    cpu.d[0] = 175;
    GOTO(0x101944);
  LABEL(0x1018EA)
    COUNT(4);
    cpu.d[7] = 18;
    cpu.d[6] = 21;
    cpu.d[0] = 177;
    GOTO(0x101944);
  LABEL(0x1018FC)
    COUNT(4);
    cpu.d[7] = 26;
    cpu.d[6] = 21;
    cpu.d[0] = 178;
    GOTO(0x101944);
  LABEL(0x10190E)
    COUNT(4);
    cpu.d[7] = 17;
    cpu.d[6] = 5;
    cpu.d[0] = 176;
    GOTO(0x101944);
  LABEL(0x101920)
    // A small tool of kind D7, gone after its timer.
    COUNT(14);
    push_args({kSmallTool, cpu.d[7], drop_x(), drop_y(), cpu.d[7], kSmallToolTimer});
    CALL_ADDR(add_to_playfield_tools_start, 0x10193C)
    COUNT(2);
    cpu.a[7] += 24;
    GOTO(0x10197A);
  LABEL(0x101944)
    // A permanent tool: its gate first, then its place moved here, so that it lies here on
    // every later visit until it is taken. A full tool table loses only this visit's tool.
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(mark_experience_start, 0x10194A)
    COUNT(5);
    cpu.a[7] += 4;
    perm_tool_table.at(cpu.d[7]).set(perm_tool_entry::place, place_number.get() & 0xFF);
    COUNT(12);
    push_args({kPermTool, cpu.d[7], drop_x(), drop_y(), cpu.d[6], 0});
    CALL_ADDR(add_to_playfield_tools_start, 0x101972)
    COUNT(1);
    cpu.a[7] += 24;
  LABEL(0x10197A)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(leave_item, 0x10175A, 0x101762, 0x10176A, 0x101772, 0x101778, 0x101780, 0x101788, 0x10178E,
                 0x101794, 0x10179C, 0x1017A4, 0x1017AA, 0x1017B0, 0x1017B8, 0x1017C2, 0x1017C8, 0x1017D0,
                 0x1017D6, 0x1017DA, 0x1017EE, 0x101802, 0x101816, 0x10182A, 0x10183E, 0x101852, 0x101866,
                 0x10187A, 0x10188E, 0x1018A2, 0x1018B4, 0x1018C6, 0x1018D8, 0x1018EA, 0x1018FC, 0x10190E,
                 0x101920, 0x10193C, 0x101944, 0x10194A, 0x101972, 0x10197A);
