// The display set-up after the intro logo: the buffers cleared again, the data block and the
// layout of every table and area, all 150 entries of both FCTs, the first instructions of the
// LCTs and their chains, and the display line signal that paces the game from then on. The
// tables are those of the set-up before the intro; nothing is executed anew, the running FCTs
// take the new attachments with the next field.
#include "game/common/steps.h"
#include "game/display/display_program.h"
#include "game/game_routines.h"

using namespace display_program;

namespace {
constexpr uint32_t kDataBytes = 130048;
constexpr uint32_t kDataType = 0x80;
constexpr uint32_t kFullFactor = 63;
constexpr uint32_t kLineColumn0 = 0;
constexpr uint32_t kLineColumn1 = 1;

[[noreturn]] void colour_memory_failed() {
  fatal_error("colour memory request failed: %u bytes of type 0x%02X, error %u", kDataBytes, kDataType,
              lib_errno.get());
}

// The bank selects of the palette table: entries 0 and 65, two banks per plane.
void select_banks(uint32_t first_bank) {
  const uint32_t table = palette_instructions.get();
  write32(table, kBankSelect + first_bank);
  write32(table + kSecondBankOffset, kBankSelect + first_bank + 1);
}
}  // namespace

// post_bumper_video_init(): no registers kept across its calls.
ROUTINE(post_bumper_video_init, 0x1020FC, 0x102524) {
  BEGIN(post_bumper_video_init)
    COUNT(1);
    CALL(clear_buffers, 0x102102)
    COUNT(3);
    push_long(kDataType);
    push_long(kDataBytes);
    CALL_ADDR(os9_colour_mem_request_start, 0x102114)
    COUNT(2);
    cpu.a[7] += 8;
    data_memory.set(cpu.d[0]);
    // The tables would otherwise be laid out from address -1.
    if (cpu.d[0] == 0xFFFFFFFFu) colour_memory_failed();
    COUNT(1);
    CALL(align_buffers_and_tables, 0x102120)
    COUNT(6);
    push_args({video_path.get(), fct_a.get(), 0, kGeneralEntries, fct_a_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x102138)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_b.get(), 0, kGeneralEntries, fct_b_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x10214E)
    COUNT(2);
    cpu.a[7] += 20;
    CALL_ADDR(plane_B_over_A_start, 0x102154)
    // The palette section: banks 0 and 1 for plane A, 2 and 3 for plane B; the table keeps
    // plane A's banks at the end.
    COUNT(10);
    select_banks(0);
    push_args({video_path.get(), fct_a.get(), kPaletteFirstEntry, kPaletteEntries,
               palette_instructions.get()});
    CALL_ADDR(dc_write_fct_block_start, 0x102178)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_a.get(), kTailFirstEntry, kTailEntries, fct_tail_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x10218E)
    COUNT(11);
    cpu.a[7] += 20;
    select_banks(2);
    push_args({video_path.get(), fct_b.get(), kPaletteFirstEntry, kPaletteEntries,
               palette_instructions.get()});
    CALL_ADDR(dc_write_fct_block_start, 0x1021B2)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_b.get(), kTailFirstEntry, kTailEntries, fct_tail_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x1021C8)
    // The picture tables' display starts and contribution factors; plane B's shown table
    // starts dark.
    COUNT(13);
    cpu.a[7] += 20;
    select_banks(0);
    push_args({video_path.get(), lct_a0.get(), 0, kLineColumn0, display_start(plane_a_buffer0.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x1021F6)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a1.get(), 0, kLineColumn0, display_start(plane_a_buffer1.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x102214)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b0.get(), 0, kLineColumn0, display_start(plane_b_buffer.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x102232)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b1.get(), 0, kLineColumn0, display_start(plane_b_buffer.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x102250)
    COUNT(5);
    cpu.a[7] += 20;
    push_args({lct_a0.get(), kPlaneA, kFullFactor});
    CALL_ADDR(set_icf_start, 0x102262)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_a1.get(), kPlaneA, kFullFactor});
    CALL_ADDR(set_icf_start, 0x102274)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b0.get(), kPlaneB, 0});
    CALL_ADDR(set_icf_start, 0x102284)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b1.get(), kPlaneB, kFullFactor});
    CALL_ADDR(set_icf_start, 0x102296)
    // The signal instruction of the line event, in both plane-A picture tables.
    COUNT(7);
    cpu.a[7] += 12;
    push_args({video_path.get(), lct_a0.get(), kSignalLine, kLineColumn1, kSignal});
    CALL_ADDR(dc_write_lct_instr_start, 0x1022B0)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a1.get(), kSignalLine, kLineColumn1, kSignal});
    CALL_ADDR(dc_write_lct_instr_start, 0x1022CA)
    // The 4-line heads: dark rows in front of the picture, then on to the first picture table.
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a_4.get(), 0, kLineColumn0, display_start(plane_a_buffer0.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x1022E6)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_4.get(), 0, kLineColumn0, display_start(plane_b_buffer.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x102302)
    COUNT(5);
    cpu.a[7] += 20;
    push_args({lct_a_4.get(), kPlaneA, 0});
    CALL_ADDR(set_icf_start, 0x102312)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b_4.get(), kPlaneB, 0});
    CALL_ADDR(set_icf_start, 0x102322)
    COUNT(7);
    cpu.a[7] += 12;
    push_args({video_path.get(), lct_a_4.get(), kHeadLastLine, lct_a0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x10233C)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_4.get(), kHeadLastLine, lct_b0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x102356)
    COUNT(3);
    cpu.a[7] += 20;
    if (display_variant_flag.get() == 0) GOTO(0x102482);
    // The display variant: a closed ring 40 -> 4 -> 480 -> 40 for each plane.
    COUNT(6);
    push_args({video_path.get(), lct_a_40.get(), kTopLastLine, lct_a_4.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x102372)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_40.get(), kTopLastLine, lct_b_4.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x10238C)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a0.get(), kLastPictureLine, lct_a_40.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1023A6)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a1.get(), kLastPictureLine, lct_a_40.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1023C0)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b0.get(), kLastPictureLine, lct_b_40.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1023DA)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b1.get(), kLastPictureLine, lct_b_40.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1023F4)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a_40.get(), 0, kLineColumn0, display_start(plane_a_buffer0.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x102410)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_40.get(), 0, kLineColumn0, display_start(plane_b_buffer.get())});
    CALL_ADDR(dc_write_lct_instr_start, 0x10242C)
    COUNT(5);
    cpu.a[7] += 20;
    push_args({lct_a_40.get(), kPlaneA, 0});
    CALL_ADDR(set_icf_start, 0x10243C)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b_40.get(), kPlaneB, 0});
    CALL_ADDR(set_icf_start, 0x10244C)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({video_path.get(), fct_a.get(), lct_a_40.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x102464)
    COUNT(6);
    cpu.a[7] += 16;
    push_args({video_path.get(), fct_b.get(), lct_b_40.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x10247C)
    COUNT(2);
    cpu.a[7] += 16;
    GOTO(0x1024B4);
  LABEL(0x102482)
    COUNT(5);
    push_args({video_path.get(), fct_a.get(), lct_a_4.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x10249A)
    COUNT(6);
    cpu.a[7] += 16;
    push_args({video_path.get(), fct_b.get(), lct_b_4.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x1024B2)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x1024B4)
    // From here on one line event comes per field; the handler renews the request.
    COUNT(4);
    push_args({video_path.get(), kLineSignal, 0});
    CALL_ADDR(dc_line_signal_start, 0x1024C8)
    COUNT(4);
    cpu.a[7] += 12;
    plane_a_selector.set(0);
    set_d0(0);
    RTS();
  END
}
REGISTER_ROUTINE(post_bumper_video_init, 0x102102, 0x102114, 0x102120, 0x102138, 0x10214E, 0x102154,
                 0x102178, 0x10218E, 0x1021B2, 0x1021C8, 0x1021F6, 0x102214, 0x102232, 0x102250, 0x102262,
                 0x102274, 0x102284, 0x102296, 0x1022B0, 0x1022CA, 0x1022E6, 0x102302, 0x102312, 0x102322,
                 0x10233C, 0x102356, 0x102372, 0x10238C, 0x1023A6, 0x1023C0, 0x1023DA, 0x1023F4, 0x102410,
                 0x10242C, 0x10243C, 0x10244C, 0x102464, 0x10247C, 0x102482, 0x10249A, 0x1024B2, 0x1024B4,
                 0x1024C8);
