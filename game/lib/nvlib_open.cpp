// The save-file library's opening, creating, closing and deleting of save files.
#include "game/lib/nvlib.h"

namespace {
constexpr uint32_t kFailed = 0xFFFFFFFFu;
uint32_t path_of(uint32_t handle) { return Record{handle}.get(nv_handle::path); }
// nv_open_file tells nv_open in D1 whether a failure already gave the handle back (1) or
// left it to nv_open (0), so that the handle goes back exactly once whatever lib_errno held.
constexpr uint32_t kHandleReturned = 1;
}  // namespace

// nv_open_file(name, expected identity, memory type, handle): A4 expected identity, A3 handle,
// D7 path; the stored identity is unpacked into A6-32.
ROUTINE(nv_open_file, 0x1047A4, 0x1048AC) {
  constexpr int32_t kIdentity = -32;
  BEGIN(nv_open_file)
    COUNT(6);
    link(6, kIdentity);
    movem_push(kD7A3A4);
    cpu.a[4] = frame_arg(1);
    cpu.a[3] = frame_arg(3);
    push_long(frame_arg(0));
    CALL(nv_check_name, 0x1047BA)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) {
      COUNT(2);
      set_errno(kNvOpenBadName);
      set_d0(0);
      GOTO(0x1048A4);
    }
    COUNT(3);
    push_long(3);
    push_long(frame_arg(0));
    CALL(os9_open, 0x1047CA)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[7] == kFailed) {
      COUNT(1);
      set_d0(0);
      GOTO(0x1048A4);
    }
    COUNT(2);
    if (cpu.a[3] == 0) GOTO(0x104894);
    COUNT(6);
    Record{cpu.a[3]}.set(nv_handle::path, cpu.d[7]);
    Record{cpu.a[3]}.set(nv_handle::memory_type, frame_arg(2));
    push_args({cpu.d[7], cpu.a[3] + nv_handle::header, save_file::kHeaderSize});
    CALL(os9_read, 0x104804)
    COUNT(3);
    cpu.a[7] += 12;
    // A file shorter than its header is no save file: the header copy would be half stale.
    if (cpu.d[0] != save_file::kHeaderSize) {
      COUNT(2);
      if (cpu.d[0] != kFailed) set_errno(kNvBadIdentity);
      GOTO(0x104894);
    }
    COUNT(3);
    push_long(nv_unchecked_id.get());
    push_long(cpu.a[4]);
    CALL(lib_strcmp, 0x10481C)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x104868);
    COUNT(3);
    push_long(frame_address(kIdentity));
    push_long(cpu.a[3]);
    CALL(nv_read_header, 0x10482C)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == kFailed) GOTO(0x104846);
    COUNT(3);
    push_long(frame_address(kIdentity));
    push_long(cpu.a[4]);
    CALL(lib_strcmp, 0x104840)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x104868);
  LABEL(0x104846)
    // Not the expected identity: the path closes and the handle goes back here.
    COUNT(4);
    set_errno(kNvBadIdentity);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x104854)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(cpu.a[3]);
    push_long(nv_handle::size);
    CALL(nv_free_buffer, 0x10485E)
    COUNT(3);
    cpu.a[7] += 8;
    set_d0(0);
    cpu.d[1] = kHandleReturned;
    GOTO(0x1048A6);
  LABEL(0x104868)
    COUNT(3);
    push_long(cpu.a[3]);
    CALL(nv_checksum, 0x10487A)
    COUNT(5);
    cpu.a[7] += 4;
    if ((cpu.d[0] & save_file::kChecksumMask) !=
        (Record{cpu.a[3]}.get(nv_handle::check_word) & save_file::kChecksumMask))
      GOTO(0x104894);
    COUNT(3);
    Record{cpu.a[3]}.set(nv_handle::position, Record{cpu.a[3]}.get(nv_handle::data_offset));
    set_d0(cpu.a[3]);
    GOTO(0x1048A4);
  LABEL(0x104894)
    // Every other failure after the open: close the path, the handle stays the caller's.
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x10489E)
    COUNT(2);
    cpu.a[7] += 4;
    set_d0(0);
  LABEL(0x1048A4)
    COUNT(1);
    cpu.d[1] = 0;
  LABEL(0x1048A6)
    COUNT(3);
    cpu.a[7] = frame_address(kIdentity) - 12;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_open_file, 0x1047BA, 0x1047CA, 0x104804, 0x10481C, 0x10482C, 0x104840, 0x104846,
                 0x104854, 0x10485E, 0x104868, 0x10487A, 0x104894, 0x10489E, 0x1048A4, 0x1048A6);

// nv_open(name, expected identity, memory type): a handle on the opened file, or 0. A3 handle.
ROUTINE(nv_open, 0x1048AC, 0x104904) {
  BEGIN(nv_open)
    COUNT(6);
    link(6, 0);
    movem_push(kD7A3A4);
    push_long(frame_arg(2));
    push_long(nv_handle::size);
    CALL(nv_alloc_buffer, 0x1048C6)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) {
      COUNT(1);
      set_d0(0);
      GOTO(0x1048FA);
    }
    COUNT(5);
    push_args({frame_arg(0), frame_arg(1), frame_arg(2), cpu.a[3]});
    CALL(nv_open_file, 0x1048DC)
    COUNT(3);
    cpu.a[7] += 16;
    if (cpu.d[0] != 0) {
      COUNT(1);
      set_d0(cpu.d[0]);
      GOTO(0x1048FA);
    }
    COUNT(2);
    if (cpu.d[1] == kHandleReturned) {
      COUNT(1);
      set_d0(0);
      GOTO(0x1048FA);
    }
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(nv_handle::size);
    CALL(nv_free_buffer, 0x1048F0)
    COUNT(2);
    cpu.a[7] += 8;
    set_d0(0);
  LABEL(0x1048FA)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_open, 0x1048C6, 0x1048DC, 0x1048F0, 0x1048FA);

// nv_delete(name): 0, or -1 with 0x3006. A3 name.
ROUTINE(nv_delete, 0x104904, 0x104936) {
  BEGIN(nv_delete)
    COUNT(4);
    push_long(cpu.a[3]);
    cpu.a[3] = read32(cpu.a[7] + 8);
    push_long(cpu.a[3]);
    CALL(nv_check_name, 0x104910)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x10492A);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(os9_delete, 0x10491C)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] == kFailed) GOTO(0x10492A);
    COUNT(3);
    set_d0(0);
    cpu.a[3] = pop_long();
    RTS();
  LABEL(0x10492A)
    COUNT(4);
    set_errno(kNvDeleteFailed);
    set_d0(kFailed);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(nv_delete, 0x104910, 0x10491C, 0x10492A);

namespace {
// nv_create's frame: the total size, then the packed identity and the packed second string.
constexpr int32_t kTotal = -76, kPackedIdentity = -72, kPackedSecond = -40;
constexpr uint16_t kCreateSaved = regs_d(4, 7) | regs_a(3, 4);
}  // namespace

// nv_create(name, identity, second string, data size, memory type): a handle on the new file,
// or 0. D7 identity length, then the path; D6 second-string length; D5 and D4 the packed
// lengths (D5 = 0: the identity does not fit its area); A3 handle.
ROUTINE(nv_create, 0x104936, 0x104A9A) {
  BEGIN(nv_create)
    COUNT(5);
    link(6, kTotal);
    movem_push(kCreateSaved);
    push_long(frame_arg(1));
    CALL(lib_strlen, 0x10494E)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[7] > save_file::kIdentityChars) cpu.d[7] = save_file::kIdentityChars;
    push_long(frame_arg(2));
    CALL(lib_strlen, 0x104962)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] > save_file::kSecondChars) cpu.d[6] = save_file::kSecondChars;
    // Characters outside the alphabet pack to more bytes than the areas hold. An identity
    // that does not fit fails the create (a cut one would never match on opening); the
    // second string, never read back, keeps the characters that fit.
    while (cpu.d[6] > 0 && nv_packed_length(frame_arg(2), cpu.d[6], symbol_alphabet.get()) > save_file::kSecondArea)
      cpu.d[6] -= 1;
    // An empty string packs to no bits but counts one byte: make it 0, not stack leftovers.
    write8(frame_address(kPackedIdentity), 0);
    write8(frame_address(kPackedSecond), 0);
    cpu.d[5] = 0;
    cpu.d[4] = 1;
    if (nv_packed_length(frame_arg(1), cpu.d[7], symbol_alphabet.get()) > save_file::kIdentityArea) GOTO(0x10499E);
    COUNT(7);
    push_args({frame_arg(1), frame_address(kPackedIdentity), cpu.d[7], symbol_alphabet.get(),
               save_file::kPackWidth});
    CALL(pack_symbols, 0x104984)
    COUNT(9);
    cpu.a[7] += 20;
    cpu.d[5] = cpu.d[0];
    push_args({frame_arg(2), frame_address(kPackedSecond), cpu.d[6], symbol_alphabet.get(),
               save_file::kPackWidth});
    CALL(pack_symbols, 0x10499C)
    COUNT(2);
    cpu.a[7] += 20;
    cpu.d[4] = cpu.d[0];
  LABEL(0x10499E)
    COUNT(6);
    write32(frame_address(kTotal), save_file::kHeaderSize + cpu.d[5] + cpu.d[4] + frame_arg(3));
    push_long(frame_arg(0));
    CALL(nv_check_name, 0x1049B4)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) {
      COUNT(1);
      set_d0(0);
      GOTO(0x104A90);
    }
    COUNT(2);
    if (cpu.d[5] == 0) GOTO(0x104A86);
    COUNT(5);
    push_args({frame_arg(0), save_file::kCreateMode, save_file::kCreateAttributes,
               read32(frame_address(kTotal))});
    CALL(os9_create, 0x1049CE)
    COUNT(4);
    cpu.a[7] += 16;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[7] == kFailed) GOTO(0x104A86);
    COUNT(3);
    push_long(frame_arg(4));
    push_long(nv_handle::size);
    CALL(nv_alloc_buffer, 0x1049EE)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) GOTO(0x104A7E);
    COUNT(13);
    Record{cpu.a[3]}.set(nv_handle::identity_offset, save_file::kHeaderSize);
    Record{cpu.a[3]}.set(nv_handle::second_offset, save_file::kHeaderSize + cpu.d[5]);
    Record{cpu.a[3]}.set(nv_handle::data_offset, save_file::kHeaderSize + cpu.d[5] + cpu.d[4]);
    Record{cpu.a[3]}.set(nv_handle::check_word, 0);
    push_args({cpu.d[7], cpu.a[3] + nv_handle::header, save_file::kHeaderSize});
    CALL(os9_write, 0x104A28)
    COUNT(3);
    cpu.a[7] += 12;
    // A write that did not put down every byte leaves a file that would not open.
    if (cpu.d[0] != save_file::kHeaderSize) GOTO(0x104A70);
    COUNT(4);
    push_args({cpu.d[7], frame_address(kPackedIdentity), cpu.d[5]});
    CALL(os9_write, 0x104A3E)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x104A70);
    COUNT(4);
    push_args({cpu.d[7], frame_address(kPackedSecond), cpu.d[4]});
    CALL(os9_write, 0x104A54)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] != cpu.d[4]) GOTO(0x104A70);
    COUNT(5);
    Record{cpu.a[3]}.set(nv_handle::path, cpu.d[7]);
    Record{cpu.a[3]}.set(nv_handle::memory_type, frame_arg(4));
    Record{cpu.a[3]}.set(nv_handle::position, Record{cpu.a[3]}.get(nv_handle::data_offset));
    set_d0(cpu.a[3]);
    GOTO(0x104A90);
  LABEL(0x104A70)
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(nv_handle::size);
    CALL(nv_free_buffer, 0x104A7C)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x104A7E)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x104A84)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x104A86)
    COUNT(2);
    set_errno(kNvCreateFailed);
    set_d0(0);
  LABEL(0x104A90)
    COUNT(3);
    cpu.a[7] = frame_address(kTotal) - 24;
    movem_pop(kCreateSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_create, 0x10494E, 0x104962, 0x104984, 0x10499C, 0x10499E, 0x1049B4, 0x1049CE,
                 0x1049EE, 0x104A28, 0x104A3E, 0x104A54, 0x104A70, 0x104A7C, 0x104A7E, 0x104A84,
                 0x104A86, 0x104A90);

// nv_close_file(handle): the checksum into the file's check word, then the path closed; 0, or
// -1. A3 handle.
ROUTINE(nv_close_file, 0x104A9A, 0x104B16) {
  BEGIN(nv_close_file)
    COUNT(4);
    push_long(cpu.a[3]);
    cpu.a[3] = read32(cpu.a[7] + 8);
    if (cpu.a[3] == 0) {
      COUNT(4);
      set_errno(kNvNullHandle);
      set_d0(kFailed);
      cpu.a[3] = pop_long();
      RTS();
    }
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(nv_checksum, 0x104AC6)
    COUNT(9);
    cpu.a[7] += 4;
    Record{cpu.a[3]}.set(nv_handle::check_word, (Record{cpu.a[3]}.get(nv_handle::check_word) & save_file::kKeptBits) |
                                                  (cpu.d[0] & save_file::kChecksumMask));
    push_args({path_of(cpu.a[3]), 0, 0});
    CALL(os9_seek, 0x104AE4)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) GOTO(0x104B0C);
    COUNT(4);
    push_args({path_of(cpu.a[3]), cpu.a[3] + nv_handle::check_word.offset, 2});
    CALL(os9_write, 0x104AFC)
    COUNT(3);
    cpu.a[7] += 12;
    // A check word the host did not take would make the file fail its next opening: say so,
    // and keep the path open like a failed seek, so that closing again can still store it.
    if (cpu.d[0] != 2) GOTO(0x104B0C);
    COUNT(2);
    push_long(path_of(cpu.a[3]));
    CALL(os9_close, 0x104B02)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == kFailed) GOTO(0x104B0C);
    COUNT(3);
    set_d0(0);
    cpu.a[3] = pop_long();
    RTS();
  LABEL(0x104B0C)
    COUNT(3);
    set_d0(kFailed);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(nv_close_file, 0x104AC6, 0x104AE4, 0x104AFC, 0x104B02, 0x104B0C);

// nv_close(handle): nv_close_file, then the handle given back; 0, or -1 keeping the handle.
ROUTINE(nv_close, 0x104B16, 0x104B3E) {
  BEGIN(nv_close)
    COUNT(4);
    push_long(cpu.a[3]);
    cpu.a[3] = read32(cpu.a[7] + 8);
    push_long(cpu.a[3]);
    CALL(nv_close_file, 0x104B22)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) {
      COUNT(3);
      set_d0(kFailed);
      cpu.a[3] = pop_long();
      RTS();
    }
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(nv_handle::size);
    CALL(nv_free_buffer, 0x104B32)
    COUNT(4);
    cpu.a[7] += 8;
    set_d0(0);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(nv_close, 0x104B22, 0x104B32);
