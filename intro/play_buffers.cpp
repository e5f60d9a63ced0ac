// The logo play's memory: colour blocks that remember their size, the play control block
// with its channel lists and the play lists with their buffers, each taken from colour
// memory or from a pool the caller sizes (a cursor of 0 asks for colour memory; any other is
// the pool's next free address and moves on by what is taken), and the two pools given back.
#include "game/records.h"
#include "intro/intro_records.h"
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kAllocSaved = regs_d(2, 3) | regs_a(2, 2);
constexpr uint16_t kFreeSaved = regs_a(2, 2);
constexpr uint16_t kFillSaved = regs_d(2, 3) | regs_a(2, 3);
constexpr uint16_t kTableSaved = regs_d(2, 5) | regs_a(2, 3);
constexpr uint16_t kBuffersSaved = regs_d(2, 2);
constexpr uint32_t kFailed = 0xFFFFFFFFu;

// MOVEM.L -n(A5),...; UNLK A5.
void leave(uint16_t saved) {
  cpu.a[7] = cpu.a[5] - 4 * uint32_t(__builtin_popcount(saved));
  movem_pop(saved);
  unlk_a5();
}
// The size of a colour block for n usable bytes: the size long added, up to a multiple of 16.
uint32_t block_size(uint32_t n) { return (n + 19) & ~15u; }
}  // namespace

// bumper_colour_alloc(n, type): D2 the block's size, D3 the type, A2 the block.
ROUTINE(bumper_colour_alloc, 0xE137A, 0xE13CA) {
  BEGIN(bumper_colour_alloc)
    COUNT(5);
    link_a5();
    movem_push(kAllocSaved);
    cpu.d[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[0] = uint32_t(-72);
    CALL_ADDR(bumper_stack_check_start, 0xE138E)
    COUNT(5);
    cpu.d[2] = block_size(cpu.d[2]);
    cpu.d[0] = cpu.d[2];
    cpu.d[1] = cpu.d[3];
    CALL(bumper_colour_mem_request, 0xE139C)
    COUNT(2);
    if (cpu.d[0] == kFailed) {
      COUNT(1);
      set_result(0);
      goto out;
    }
    COUNT(4);
    cpu.a[2] = cpu.d[0];
    Record{cpu.a[2]}.set(colour_block::size, cpu.d[2]);
    set_result(cpu.a[2] + colour_block::usable);
  out:
    COUNT(3);
    leave(kAllocSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_colour_alloc, 0xE138E, 0xE139C);

// bumper_colour_free(a): the block from a - 4, with the size found there; A2 the block.
ROUTINE(bumper_colour_free, 0xE13CA, 0xE149A) {
  BEGIN(bumper_colour_free)
    COUNT(4);
    link_a5();
    movem_push(kFreeSaved);
    cpu.a[2] = cpu.d[0] - colour_block::usable;
    cpu.d[0] = uint32_t(-72);
    CALL_ADDR(bumper_stack_check_start, 0xE13DA)
    COUNT(3);
    cpu.d[0] = Record{cpu.a[2]}.get(colour_block::size);
    cpu.d[1] = cpu.a[2];
    CALL_ADDR(bumper_os9_sysmem_return_start, 0xE13E4)
    COUNT(2);
    if (cpu.d[0] == kFailed) goto out;
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kFreeSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_colour_free, 0xE13DA, 0xE13E4);

// bumper_alloc_fill(signal, records, channels, audio_channels, type, cursor): D2 the signal,
// D3 the record count, A2 the block, A3 the cursor.
ROUTINE(bumper_alloc_fill, 0xE120A, 0xE12C0) {
  BEGIN(bumper_alloc_fill)
    COUNT(5);
    link_a5();
    movem_push(kFillSaved);
    cpu.d[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[0] = uint32_t(-84);
    CALL_ADDR(bumper_stack_check_start, 0xE121E)
    COUNT(2);
    cpu.a[3] = frame_param(6);
    if (read32(cpu.a[3]) != 0) goto from_pool;
    COUNT(3);
    cpu.d[0] = play_block::size;
    cpu.d[1] = frame_param(5);
    CALL(bumper_colour_alloc, 0xE1230)
    COUNT(2);
    cpu.a[2] = cpu.d[0];
    if (cpu.a[2] == 0) {
      COUNT(1);
      set_result(0);
      goto out;
    }
    COUNT(1);
    goto clear;
  from_pool:
    COUNT(2);
    cpu.a[2] = read32(cpu.a[3]);
    write32(cpu.a[3], cpu.a[2] + play_block::size);
  clear:
    COUNT(5);
    push_long(play_block::size);
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = 0;
    CALL_ADDR(bumper_fill16_start, 0xE1254)
    COUNT(10);
    cpu.a[7] += 4;
    {
      const Record block{cpu.a[2]};
      block.set(pcb::status, 0);
      block.set(pcb::signal, cpu.d[2]);
      block.set(pcb::record_count, cpu.d[3]);
      block.set(pcb::channel_mask, frame_param(3));
      block.set(pcb::audio_channel_mask, frame_param(4));
      block.set(pcb::video_cil, cpu.a[2] + play_block::video_cil);
      block.set(pcb::audio_cil, cpu.a[2] + play_block::audio_cil);
      block.set(pcb::data_cil, cpu.a[2] + play_block::data_cil);
    }
    set_result(cpu.a[2]);
  out:
    COUNT(3);
    leave(kFillSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_alloc_fill, 0xE121E, 0xE1230, 0xE1254);

// bumper_alloc_table(signal, sectors, error_buffer, type, cursor): D2 the signal, D3 the
// sectors, D4 the buffer's bytes, D5 the buffer, A2 the list, A3 the cursor.
ROUTINE(bumper_alloc_table, 0xE12C0, 0xE137A) {
  BEGIN(bumper_alloc_table)
    COUNT(5);
    link_a5();
    movem_push(kTableSaved);
    cpu.d[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[0] = uint32_t(-68);
    CALL_ADDR(bumper_stack_check_start, 0xE12D4)
    COUNT(2);
    cpu.a[3] = frame_param(5);
    if (read32(cpu.a[3]) != 0) goto list_from_pool;
    COUNT(3);
    cpu.d[0] = pcl::size;
    cpu.d[1] = frame_param(4);
    CALL(bumper_colour_alloc, 0xE12E6)
    COUNT(2);
    cpu.a[2] = cpu.d[0];
    if (cpu.a[2] == 0) goto none;
    COUNT(1);
    goto buffer;
  list_from_pool:
    COUNT(2);
    cpu.a[2] = read32(cpu.a[3]);
    write32(cpu.a[3], cpu.a[2] + pcl::size);
  buffer:
    COUNT(2);
    cpu.d[5] = 0;
    if (int32_t(cpu.d[3]) <= 0) goto fields;
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = kSectorBufferBytes;
    CALL_ADDR(bumper_mul32_start, 0xE1304)
    COUNT(3);
    cpu.d[4] = cpu.d[0];
    if (read32(cpu.a[3]) != 0) goto buffer_from_pool;
    // The list already taken stays taken when the buffer cannot be had.
    COUNT(3);
    cpu.d[0] = cpu.d[4];
    cpu.d[1] = frame_param(4);
    CALL(bumper_colour_alloc, 0xE1312)
    COUNT(2);
    cpu.d[5] = cpu.d[0];
    if (cpu.d[5] == 0) goto none;
    COUNT(1);
    goto fields;
  buffer_from_pool:
    COUNT(2);
    cpu.d[5] = read32(cpu.a[3]);
    write32(cpu.a[3], cpu.d[5] + cpu.d[4]);
  fields:
    // +1 and +22 are not written.
    COUNT(10);
    {
      const Record list{cpu.a[2]};
      list.set(pcl::control, 0);
      list.set(pcl::submode, 0);
      list.set(pcl::coding, 0);
      list.set(pcl::signal, cpu.d[2]);
      list.set(pcl::next, 0);
      list.set(pcl::buffer, cpu.d[5]);
      list.set(pcl::buffer_size, cpu.d[3]);
      list.set(pcl::error_buffer, frame_param(3));
      list.set(pcl::count, 0);
    }
    set_result(cpu.a[2]);
    goto out;
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    leave(kTableSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_alloc_table, 0xE12D4, 0xE12E6, 0xE1304, 0xE1312);

// bumper_free_buffers(-, given_first, given_second, first, second): D2 given_first. A pool
// the game gave is never freed; the frees' results are not looked at.
ROUTINE(bumper_free_buffers, 0xE0FE0, 0xE103E) {
  BEGIN(bumper_free_buffers)
    COUNT(4);
    link_a5();
    movem_push(kBuffersSaved);
    cpu.d[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-68);
    CALL_ADDR(bumper_stack_check_start, 0xE0FF0)
    COUNT(1);
    if (frame_param(3) != 0) goto first;
    COUNT(1);
    cpu.d[0] = frame_param(5);
    CALL(bumper_colour_free, 0xE0FFC)
  first:
    COUNT(1);
    if (cpu.d[2] != 0) goto out;
    COUNT(1);
    cpu.d[0] = frame_param(4);
    CALL(bumper_colour_free, 0xE1008)
  out:
    COUNT(3);
    leave(kBuffersSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_free_buffers, 0xE0FF0, 0xE0FFC, 0xE1008);
