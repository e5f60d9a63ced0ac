// The real-time play records every disc transfer fills: the play control block, the play
// control lists and the data and video channel index lists, the error-buffer records, and
// the abort of whatever plays on the three disc paths.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The channel index lists these routines clear hold 32 entries each.
constexpr uint32_t kCilEntries = 32;
}  // namespace

// set_pcb(stat, sig, rec, chan, achan, vcil, acil, dcil): A0 the play control block.
ROUTINE(set_pcb, 0x114E48, 0x114EB6) {
  BEGIN(set_pcb)
    COUNT(12);
    link(6, 0);
    cpu.a[0] = rt_pcb.get();
    {
      const Record block{cpu.a[0]};
      block.set(pcb::status, frame_arg(0));  // the word stores keep the low words
      block.set(pcb::signal, frame_arg(1));
      block.set(pcb::record_count, frame_arg(2));
      block.set(pcb::channel_mask, frame_arg(3));
      block.set(pcb::audio_channel_mask, frame_arg(4));
      block.set(pcb::video_cil, frame_arg(5));
      block.set(pcb::audio_cil, frame_arg(6));
      block.set(pcb::data_cil, frame_arg(7));
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_pcb);

// set_pcl(pcl, ctrl, smode, coding, sig, next, buffer, size, errbuf, count): A0 the list.
ROUTINE(set_pcl, 0x114EB6, 0x114F0C) {
  BEGIN(set_pcl)
    COUNT(13);
    link(6, 0);
    cpu.a[0] = frame_arg(0);
    {
      const Record list{cpu.a[0]};
      list.set(pcl::control, frame_arg(1));  // byte +1 is the player's, never written here
      list.set(pcl::submode, frame_arg(2));
      list.set(pcl::coding, frame_arg(3));
      list.set(pcl::signal, frame_arg(4));
      list.set(pcl::next, frame_arg(5));
      list.set(pcl::buffer, frame_arg(6));
      list.set(pcl::buffer_size, frame_arg(7));
      list.set(pcl::error_buffer, frame_arg(8));
      list.set(pcl::count, frame_arg(9));
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_pcl);

// reset_pcl(pcl, ctrl, buffer, count): A0 the list; its signal, next, size and error buffer stay.
ROUTINE(reset_pcl, 0x114F0C, 0x114F40) {
  BEGIN(reset_pcl)
    COUNT(7);
    link(6, 0);
    cpu.a[0] = frame_arg(0);
    {
      const Record list{cpu.a[0]};
      list.set(pcl::control, frame_arg(1));
      list.set(pcl::buffer, frame_arg(2));
      list.set(pcl::count, frame_arg(3));
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(reset_pcl);

// zero_data_cil(): D0 the channel index.
ROUTINE(zero_data_cil, 0x113F46, 0x113F80) {
  BEGIN(zero_data_cil)
    COUNT(2);
    cpu.d[0] = 0;
  LABEL(0x113F4E)
    COUNT(5);
    write32(rt_data_cil.get() + cil::entry_size * cpu.d[0], 0);
    cpu.d[0] += 1;
    if (cpu.d[0] < kCilEntries) BACK_EDGE(0x113F4E);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(zero_data_cil, 0x113F4E);

// zero_video_cil(): D0 the channel index.
ROUTINE(zero_video_cil, 0x113F80, 0x113FBC) {
  BEGIN(zero_video_cil)
    COUNT(2);
    cpu.d[0] = 0;
  LABEL(0x113F88)
    COUNT(5);
    write32(rt_video_cil.get() + cil::entry_size * cpu.d[0], 0);
    cpu.d[0] += 1;
    if (cpu.d[0] < kCilEntries) BACK_EDGE(0x113F88);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(zero_video_cil, 0x113F88);

// init_error_buffer(n): D0 n x 30, then the record; A0 the record.
ROUTINE(init_error_buffer, 0x112E74, 0x112EFE) {
  BEGIN(init_error_buffer)
    COUNT(12);
    cpu.d[0] = entry_arg(0) * error_buffer_record::size;
    // The product is added as a word offset (ADDA.W), sign-extended.
    cpu.a[0] = error_buffer_table.address() + uint32_t(int32_t(int16_t(cpu.d[0])));
    {
      const Record record{cpu.a[0]};
      record.set(error_buffer_record::value_0, error_buffer_record::first_value);
      record.set(error_buffer_record::byte_4, 0);
      record.set(error_buffer_record::word_6, 0);
      record.set(error_buffer_record::word_8, 0);
      record.set(error_buffer_record::byte_26, 0);
    }
    set_d0(cpu.a[0]);
    RTS();
  END
}
REGISTER_ROUTINE(init_error_buffer);

// abort_rtrs(): no registers kept; the three results are dropped.
ROUTINE(abort_rtrs, 0x114C4C, 0x114C7A) {
  BEGIN(abort_rtrs)
    COUNT(2);
    push_long(music_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114C58)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(world_data_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114C62)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114C6C)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(abort_rtrs, 0x114C58, 0x114C62, 0x114C6C);
