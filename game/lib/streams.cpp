// The buffered-stream layer of the C library: the standard streams at start-up.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// Fields of a stream entry.
uint32_t s_pos(uint32_t s) { return Record{s}.get(stream_entry::position); }
uint32_t s_start(uint32_t s) { return Record{s}.get(stream_entry::buffer_start); }
uint32_t s_end(uint32_t s) { return Record{s}.get(stream_entry::buffer_end); }
// Bits used here: 0x0001 or 0x0002 marks an open stream, 0x0002 a writable one, 0x0004 the
// one-byte buffer inside the entry, 0x0008 a separate buffer, 0x0020 a failed write, 0x0040 or
// 0x0080 the device class, 0x0100 output mode, 0x0200 a buffer that lib_fclose must free, and
// 0x8000 a stream that setup_stream_buffer has prepared.
uint32_t s_flags(uint32_t s) { return Record{s}.get(stream_entry::flags); }
uint32_t s_path(uint32_t s) { return uint32_t(Record{s}.get(stream_entry::path)); }
uint32_t s_size(uint32_t s) { return uint32_t(Record{s}.get(stream_entry::buffer_size)); }
void set_pos(uint32_t s, uint32_t v) { Record{s}.set(stream_entry::position, v); }
void set_start(uint32_t s, uint32_t v) { Record{s}.set(stream_entry::buffer_start, v); }
void set_end(uint32_t s, uint32_t v) { Record{s}.set(stream_entry::buffer_end, v); }
void set_flags(uint32_t s, uint32_t v) { Record{s}.set(stream_entry::flags, v); }
void set_size(uint32_t s, uint32_t v) { Record{s}.set(stream_entry::buffer_size, v); }
}  // namespace

// Flags and path words of stdin, stdout and stderr; returns with N, Z, V, C clear.
ROUTINE(init_std_streams, 0x11ECAC, 0x11ECDA) {
  BEGIN(init_std_streams)
    COUNT(9);
    push_long(cpu.a[3]);
    cpu.a[3] = stream_table.address(0);
    // Bit 0x0040 is set in advance, so setup_stream_buffer skips its os9_getstat query for this
    // entry; entries 1 and 2 are queried when they are first set up.
    stream_table.at(0).set(stream_entry::flags, 0x0041);
    stream_table.at(0).set(stream_entry::path, 0);
    stream_table.at(1).set(stream_entry::flags, 0x0002);
    stream_table.at(1).set(stream_entry::path, 1);
    stream_table.at(2).set(stream_entry::flags, 0x0002);
    stream_table.at(2).set(stream_entry::path, 2);
    cpu.a[3] = pop_long();
    cpu.n = cpu.z = cpu.v = cpu.c = 0;
    RTS();
  END
}
REGISTER_ROUTINE(init_std_streams);

// Closes all 32 entries at exit; results are ignored.
ROUTINE(close_all_streams, 0x11E776, 0x11E79C) {
  BEGIN(close_all_streams)
    COUNT(2);
    push_long(cpu.a[3]);
    cpu.a[3] = stream_table.address(0);
  LABEL(0x11E77E)
    COUNT(2);
    // lib_fclose saves and restores A3, so the loop pointer survives the call. For an entry whose
    // flags are 0 it closes nothing and just clears the fields again, so unused entries can be
    // passed too.
    push_long(cpu.a[3]);
    CALL(lib_fclose, 0x11E784)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.a[3] += stream_entry::size;
    if (cpu.a[3] < stream_table.address(stream_table.count)) BACK_EDGE(0x11E77E);
    COUNT(2);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(close_all_streams, 0x11E77E, 0x11E784);

// lib_fclose(stream): flush when set up for writing, close the path, free a library
// buffer, clear the entry. D7 result, A3 entry.
ROUTINE(lib_fclose, 0x11E79C, 0x11E82C) {
  BEGIN(lib_fclose)
    COUNT(5);
    movem_push(kD7A3);
    cpu.a[3] = movem_arg(0, kD7A3);
    if (cpu.a[3] == 0) {
      COUNT(3);
      cpu.d[0] = 0xFFFFFFFFu;
      movem_pop(kD7A3);
      RTS();
    }
    COUNT(3);
    // D7 keeps the flush result across os9_close, whose own result is dropped. A failed flush does
    // not stop the path from being closed or the entry from being cleared.
    cpu.d[7] = 0;
    if (!(s_flags(cpu.a[3]) & 0x8000)) GOTO(0x11E7DE);
    COUNT(2);
    if (!(s_flags(cpu.a[3]) & 0x0002)) GOTO(0x11E7CC);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(lib_fflush, 0x11E7C8)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
  LABEL(0x11E7CC)
    COUNT(3);
    push_long(s_path(cpu.a[3]));
    CALL(os9_close, 0x11E7D8)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11E7F2);
  LABEL(0x11E7DE)
    COUNT(2);
    // The path word outlives a close, so flags of 0 are what keeps a second lib_fclose from
    // closing that path number again.
    if (s_flags(cpu.a[3]) == 0) GOTO(0x11E7F2);
    COUNT(3);
    push_long(s_path(cpu.a[3]));
    CALL(os9_close, 0x11E7EE)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E7F2)
    COUNT(2);
    // The release has to come before the clearing below, which erases both this bit and the buffer
    // address.
    if (!(s_flags(cpu.a[3]) & 0x0200)) GOTO(0x11E806);
    COUNT(2);
    push_long(s_start(cpu.a[3]));
    CALL(lib_free, 0x11E802)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E806)
    // The path word and the in-entry buffer keep their values.
    COUNT(11);
    set_pos(cpu.a[3], 0);
    set_start(cpu.a[3], 0);
    set_end(cpu.a[3], 0);
    set_flags(cpu.a[3], 0);
    set_size(cpu.a[3], 0);
    Record{cpu.a[3]}.set(stream_entry::reader, 0);
    Record{cpu.a[3]}.set(stream_entry::writer, 0);
    cpu.d[0] = cpu.d[7];
    flags_logic<4>(cpu.d[0]);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(lib_fclose, 0x11E7C8, 0x11E7CC, 0x11E7D8, 0x11E7DE, 0x11E7EE, 0x11E7F2, 0x11E802, 0x11E806);


// lib_fflush(stream): 0, or -1 for a stream not open for writing or in error.
ROUTINE(lib_fflush, 0x11E82C, 0x11E86A) {
  BEGIN(lib_fflush)
    COUNT(4);
    push_long(cpu.a[3]);
    cpu.a[3] = stack_arg(0, 4);
    // One masked compare covers both conditions: 0x0002 passes, while 0x0022 (writable but failed)
    // and 0x0000 are refused.
    if (cpu.a[3] == 0 || (s_flags(cpu.a[3]) & 0x0022) != 0x0002) {
      COUNT(3);
      set_d0(0xFFFFFFFFu);
      cpu.a[3] = pop_long();
      RTS();
    }
    COUNT(2);
    if (s_flags(cpu.a[3]) & 0x8000) GOTO(0x11E85E);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(setup_stream_buffer, 0x11E85C)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E85E)
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(flush_stream_buffer, 0x11E864)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(lib_fflush, 0x11E85C, 0x11E85E, 0x11E864);

// flush_stream_buffer(stream): A3 stream, D7 bytes left, D6 bytes written.
ROUTINE(flush_stream_buffer, 0x11E86A, 0x11E910) {
  // The stream must be non-null with its buffer set up, which lib_fflush ensures. Besides writing
  // held output, a successful call turns an input buffer into an empty output buffer.
  BEGIN(flush_stream_buffer)
    COUNT(5);
    movem_push(kD6D7A3);
    cpu.a[3] = movem_arg(0, kD6D7A3);
    if ((s_flags(cpu.a[3]) & 0x0100) || s_pos(cpu.a[3]) == s_end(cpu.a[3])) GOTO(0x11E8A2);
    // Unread input: put the path at the stream's logical position.
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(stream_position, 0x11E88E)
    COUNT(5);
    cpu.a[7] += 4;
    // After a 256-byte read of which 100 bytes were used, the path stands at 256 and
    // stream_position gives 256 - 156 = 100. Origin 0 makes that an absolute position.
    push_args({s_path(cpu.a[3]), cpu.d[0], 0});
    CALL(os9_seek, 0x11E89E)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x11E8A2)
    COUNT(4);
    cpu.d[7] = s_pos(cpu.a[3]) - s_start(cpu.a[3]);
    // The difference counts held output only in output mode. A newly installed 256-byte buffer has
    // its position at the end, so D7 is 256 here with nothing to write.
    if (cpu.d[7] == 0 || !(s_flags(cpu.a[3]) & 0x0100)) GOTO(0x11E8F4);
    COUNT(1);
    set_pos(cpu.a[3], s_start(cpu.a[3]));
  LABEL(0x11E8BC)
    COUNT(2);
    if (int32_t(cpu.d[7]) <= 0) GOTO(0x11E8F4);
    COUNT(5);
    push_args({s_path(cpu.a[3]), s_pos(cpu.a[3]), cpu.d[7]});
    cpu.a[0] = Record{cpu.a[3]}.get(stream_entry::writer);
    CALL_PTR(cpu.a[0], 0x11E8CE)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] == 0xFFFFFFFFu) {
      COUNT(4);
      // While 0x0020 is set, lib_fflush refuses the stream. Resetting the position drops the
      // unwritten bytes, and the jump skips the switch to output mode.
      set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x0020);
      set_pos(cpu.a[3], s_start(cpu.a[3]));
      set_d0(0xFFFFFFFFu);
      GOTO(0x11E90A);
    }
    COUNT(3);
    // The writer may take fewer bytes than offered: 10 bytes with at most 4 taken per call go out
    // as 4, 4 and 2.
    cpu.d[7] -= cpu.d[6];
    set_pos(cpu.a[3], s_pos(cpu.a[3]) + cpu.d[6]);
    BACK_EDGE(0x11E8BC);
  LABEL(0x11E8F4)
    // Output mode with an empty buffer.
    COUNT(6);
    set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x0100);
    set_pos(cpu.a[3], s_start(cpu.a[3]));
    set_end(cpu.a[3], s_start(cpu.a[3]) + s_size(cpu.a[3]));
    set_d0(0);
  LABEL(0x11E90A)
    COUNT(2);
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(flush_stream_buffer, 0x11E88E, 0x11E89E, 0x11E8A2, 0x11E8BC, 0x11E8CE, 0x11E8F4, 0x11E90A);

// stream_position(stream): the path's position corrected by what the buffer holds.
ROUTINE(stream_position, 0x11E910, 0x11E97C) {
  BEGIN(stream_position)
    COUNT(4);
    push_long(cpu.a[3]);
    cpu.a[3] = stack_arg(0, 4);
    if (cpu.a[3] == 0 || !(s_flags(cpu.a[3]) & 0x0003)) {
      COUNT(3);
      set_d0(0xFFFFFFFFu);
      cpu.a[3] = pop_long();
      RTS();
    }
    COUNT(2);
    if (s_flags(cpu.a[3]) & 0x8000) GOTO(0x11E93E);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(setup_stream_buffer, 0x11E93C)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E93E)
    COUNT(4);
    // Offset 0 from origin 1, the current position, reports where the path is without moving it.
    push_args({s_path(cpu.a[3]), 0, 1});
    CALL(os9_seek, 0x11E952)
    COUNT(6);
    cpu.a[7] += 12;
    // Held output lies ahead of the path: a path at 512 with 20 bytes held gives 532. Unread input
    // has already been passed by the path, so position minus end is zero or negative.
    if (s_flags(cpu.a[3]) & 0x0100) cpu.d[0] += s_pos(cpu.a[3]) - s_start(cpu.a[3]);
    else cpu.d[0] += s_pos(cpu.a[3]) - s_end(cpu.a[3]);
    set_d0(cpu.d[0]);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(stream_position, 0x11E93C, 0x11E93E, 0x11E952);

// setup_stream_buffer(stream): device class, routines, size and buffer.
ROUTINE(setup_stream_buffer, 0x11E9A4, 0x11EA7A) {
  BEGIN(setup_stream_buffer)
    COUNT(4);
    link(6, -128);
    push_long(cpu.a[3]);
    cpu.a[3] = frame_arg(0);
    if (s_flags(cpu.a[3]) & 0x00C0) GOTO(0x11E9DE);
    COUNT(4);
    push_long(cpu.a[6] - 128);  // the path options
    push_long(s_path(cpu.a[3]));
    push_long(0);
    CALL(os9_getstat, 0x11E9CC)
    COUNT(4);
    cpu.a[7] += 12;
    set_flags(cpu.a[3], s_flags(cpu.a[3]) | (local<1>(-128).get() == 1 ? 0x0080 : 0x0040));
  LABEL(0x11E9DE)
    COUNT(8);
    // Set before install_stream_buffer runs, because that may call lib_fflush, which would
    // otherwise call back into this routine.
    set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x8000);
    {
      const bool block = s_flags(cpu.a[3]) & 0x0080;
      Record{cpu.a[3]}.set(stream_entry::reader, stream_routines.address(block ? 0 : 1));
      Record{cpu.a[3]}.set(stream_entry::writer, stream_routines.address(block ? 2 : 3));
      if (s_size(cpu.a[3]) == 0) set_size(cpu.a[3], block ? 512 : 256);
    }
    COUNT(2);
    if (s_start(cpu.a[3]) != 0) GOTO(0x11EA72);
    COUNT(2);
    // Zero is handed on as the buffer address when 0x0004 asks for the one-byte buffer; a zero
    // from lib_malloc ends in the same choice.
    cpu.d[0] = 0;
    if (s_flags(cpu.a[3]) & 0x0004) GOTO(0x11EA5C);
    COUNT(2);
    push_long(s_size(cpu.a[3]));
    CALL(lib_malloc, 0x11EA58)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11EA5C)
    COUNT(3);
    push_long(cpu.d[0]);
    push_long(cpu.a[3]);
    CALL(install_stream_buffer, 0x11EA62)
    COUNT(3);
    cpu.a[7] += 8;
    // 0x0008 is on only if a nonzero address was installed, so the byte inside the entry is not
    // marked for lib_free.
    if (s_flags(cpu.a[3]) & 0x0008) set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x0200);
  LABEL(0x11EA72)
    COUNT(3);
    // A3 was pushed right after link reserved 128 bytes, so its saved value lies at -128 - 4 =
    // -132.
    cpu.a[3] = local(-132).get();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(setup_stream_buffer, 0x11E9CC, 0x11E9DE, 0x11EA58, 0x11EA5C, 0x11EA62, 0x11EA72);

// install_stream_buffer(stream, buffer): an empty input buffer; 0 = the in-entry byte.
ROUTINE(install_stream_buffer, 0x11EA7A, 0x11EAFC) {
  BEGIN(install_stream_buffer)
    COUNT(4);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
    // Output still held in the old buffer must be written before the address and size are
    // replaced.
    if (!(s_flags(cpu.a[3]) & 0x0100)) GOTO(0x11EA9A);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(lib_fflush, 0x11EA96)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11EA9A)
    COUNT(2);
    if (!(s_flags(cpu.a[3]) & 0x0200)) GOTO(0x11EAB2);
    COUNT(2);
    push_long(s_start(cpu.a[3]));
    CALL(lib_free, 0x11EAAA)
    COUNT(2);
    cpu.a[7] += 4;
    // Cleared along with the release, so that lib_fclose does not free a new buffer the library
    // did not allocate. setup_stream_buffer sets the bit again for its own.
    set_flags(cpu.a[3], s_flags(cpu.a[3]) & ~0x0200u);
  LABEL(0x11EAB2)
    COUNT(8);
    // 0x010C is 0x0100 | 0x0008 | 0x0004: the stream leaves output mode and drops both buffer
    // kinds, one of which is chosen again below.
    set_flags(cpu.a[3], s_flags(cpu.a[3]) & ~0x010Cu);
    set_start(cpu.a[3], cpu.a[4]);
    if (cpu.a[4] == 0) {
      set_start(cpu.a[3], Record{cpu.a[3]}.at(stream_entry::inline_buffer));
      set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x0004);
      set_size(cpu.a[3], 1);
    } else {
      set_flags(cpu.a[3], s_flags(cpu.a[3]) | 0x0008);
      if (s_size(cpu.a[3]) == 0) set_size(cpu.a[3], 512);
    }
    COUNT(5);
    set_end(cpu.a[3], s_start(cpu.a[3]) + s_size(cpu.a[3]));
    // A position equal to the end means no unread input, so flush_stream_buffer has no reason to
    // seek.
    set_pos(cpu.a[3], s_end(cpu.a[3]));
    set_d0(s_end(cpu.a[3]));
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(install_stream_buffer, 0x11EA96, 0x11EA9A, 0x11EAAA, 0x11EAB2);
