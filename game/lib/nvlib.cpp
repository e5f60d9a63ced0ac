// The save-file library's buffer, transfer, name, checksum and header routines.
//
// Save files are host files a user can edit or damage, so every length taken from one is
// checked against the area it goes into before anything is written there.
#include "game/lib/nvlib.h"

namespace {
constexpr uint32_t kFailed = 0xFFFFFFFFu;
uint32_t path_of(uint32_t handle) { return Record{handle}.get(nv_handle::path); }
}  // namespace

uint32_t nv_packed_length(uint32_t source, uint32_t count, uint32_t alphabet) {
  if (count == 0) return 1;
  uint32_t bits = 0;
  bool run = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = read8(source + i);
    bool found = false;
    for (uint32_t e = 0; e < 12 && !found; ++e) found = read8(alphabet + e) == c;
    if (found) {
      bits += 4;
      run = false;
    } else if (c & 0x80) {
      bits += 12;
      run = false;
    } else if (!run) {
      bits += 12;
      run = true;
    } else {
      bits += 8;
    }
  }
  return bits / 8 + 1;
}

// nv_free_buffer(count, block): heap_sysmem_return's result.
ROUTINE(nv_free_buffer, 0x10467C, 0x1046A6) {
  BEGIN(nv_free_buffer)
    COUNT(7);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    push_long(cpu.a[3]);
    push_long(cpu.d[7]);
    CALL(heap_sysmem_return, 0x104692)
    COUNT(4);
    cpu.a[7] += 8;
    set_d0(cpu.d[0]);
    cpu.a[7] = cpu.a[6] - 8;
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_free_buffer, 0x104692);

// nv_alloc_buffer(count, type): a zero-filled block of system memory, or 0.
ROUTINE(nv_alloc_buffer, 0x1046A6, 0x1046D2) {
  BEGIN(nv_alloc_buffer)
    COUNT(5);
    link(6, 0);
    push_args({frame_arg(0), frame_arg(1), cpu.a[3]});
    CALL(os9_colour_mem_request, 0x1046B8)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == kFailed) {
      COUNT(1);
      cpu.a[3] = 0;
    }
    COUNT(4);
    set_d0(cpu.a[3]);
    cpu.a[3] = local(-4).get();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_alloc_buffer, 0x1046B8);

// nv_write(handle, buffer, count) and nv_read(handle, buffer, count): A3 handle, A4 buffer,
// D7 count; both start at the handle's position and advance it by what moved.
ROUTINE(nv_write, 0x1046D2, 0x10473E) {
  BEGIN(nv_write)
    COUNT(7);
    link(6, 0);
    movem_push(kD7A3A4);
    cpu.a[3] = frame_arg(0);
    cpu.a[4] = frame_arg(1);
    cpu.d[7] = frame_arg(2);
    if (cpu.a[3] == 0) {
      COUNT(2);
      set_errno(kNvNullHandle);
      set_d0(kFailed);
      GOTO(0x104736);
    }
    // The seek to the handle's position that starts every transfer.
    COUNT(5);
    push_args({path_of(cpu.a[3]), Record{cpu.a[3]}.get(nv_handle::position), 0});
    CALL(os9_seek, 0x104700)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) GOTO(0x10472E);
    COUNT(4);
    push_args({path_of(cpu.a[3]), cpu.a[4], cpu.d[7]});
    CALL(os9_write, 0x104716)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) GOTO(0x10472E);
    COUNT(2);
    Record{cpu.a[3]}.set(nv_handle::position, Record{cpu.a[3]}.get(nv_handle::position) + cpu.d[0]);
    set_d0(cpu.d[0]);
    GOTO(0x104736);
  LABEL(0x10472E)
    COUNT(2);
    set_errno(kNvTransferFailed);
    set_d0(kFailed);
  LABEL(0x104736)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_write, 0x104700, 0x104716, 0x10472E, 0x104736);

ROUTINE(nv_read, 0x10473E, 0x1047A4) {
  BEGIN(nv_read)
    COUNT(7);
    link(6, 0);
    movem_push(kD7A3A4);
    cpu.a[3] = frame_arg(0);
    cpu.a[4] = frame_arg(1);
    cpu.d[7] = frame_arg(2);
    if (cpu.a[3] == 0) {
      COUNT(2);
      set_errno(kNvNullHandle);
      set_d0(kFailed);
      GOTO(0x10479C);
    }
    // The seek to the handle's position that starts every transfer.
    COUNT(5);
    push_args({path_of(cpu.a[3]), Record{cpu.a[3]}.get(nv_handle::position), 0});
    CALL(os9_seek, 0x10476C)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) GOTO(0x104794);
    COUNT(4);
    push_args({path_of(cpu.a[3]), cpu.a[4], cpu.d[7]});
    CALL(os9_read, 0x104782)
    COUNT(3);
    cpu.a[7] += 12;
    // A failed read moves nothing: adding its -1 would step the position back.
    if (cpu.d[0] == kFailed) GOTO(0x104794);
    COUNT(2);
    Record{cpu.a[3]}.set(nv_handle::position, Record{cpu.a[3]}.get(nv_handle::position) + cpu.d[0]);
    set_d0(cpu.d[0]);
    GOTO(0x10479C);
  LABEL(0x104794)
    COUNT(2);
    set_errno(kNvTransferFailed);
    set_d0(kFailed);
  LABEL(0x10479C)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 12;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_read, 0x10476C, 0x104782, 0x104794, 0x10479C);

// nv_check_name(name): 1 when the name ends in n, v, r, i (lower case), else 0 with 0x3000.
// A3 name, D7 its length, A4 its last four characters.
ROUTINE(nv_check_name, 0x104B3E, 0x104B80) {
  BEGIN(nv_check_name)
    COUNT(4);
    movem_push(kD7A3A4);
    cpu.a[3] = movem_arg(0, kD7A3A4);
    push_long(cpu.a[3]);
    CALL(lib_strlen, 0x104B4C)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    // A name shorter than the suffix has no suffix: nothing before it is looked at.
    if (int32_t(cpu.d[7]) >= 4) {
      COUNT(9);
      cpu.a[4] = cpu.a[3] + cpu.d[7] - 4;
      if (read8(cpu.a[4]) == 'n' && read8(cpu.a[4] + 1) == 'v' && read8(cpu.a[4] + 2) == 'r' &&
          read8(cpu.a[4] + 3) == 'i') {
        COUNT(3);
        set_d0(1);
        movem_pop(kD7A3A4);
        RTS();
      }
    }
    COUNT(4);
    set_errno(kNvBadName);
    set_d0(0);
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(nv_check_name, 0x104B4C);

// nv_checksum(handle): the byte sum from the identity offset to the end of the file, read one
// byte per call into A6-1. A3 handle, D7 sum.
ROUTINE(nv_checksum, 0x104B80, 0x104BD0) {
  BEGIN(nv_checksum)
    COUNT(8);
    link(6, -2);
    movem_push(kD7A3A4);
    cpu.a[3] = frame_arg(0);
    push_args({path_of(cpu.a[3]), Record{cpu.a[3]}.get(nv_handle::identity_offset), 0});
    CALL(os9_seek, 0x104BA4)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[7] = 0;
    GOTO(0x104BB0);
  LABEL(0x104BAA)
    COUNT(3);
    cpu.d[7] += read8(cpu.a[6] - 1);
  LABEL(0x104BB0)
    COUNT(5);
    push_args({path_of(cpu.a[3]), cpu.a[6] - 1, 1});
    CALL(os9_read, 0x104BBC)
    COUNT(3);
    cpu.a[7] += 12;
    // Only a byte read goes on: a failed read (-1) would otherwise repeat for ever.
    if (int32_t(cpu.d[0]) > 0) BACK_EDGE(0x104BAA);
    COUNT(4);
    set_d0(cpu.d[7]);
    cpu.a[7] = cpu.a[6] - 14;
    movem_pop(kD7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_checksum, 0x104BA4, 0x104BAA, 0x104BB0, 0x104BBC);

namespace {
// nv_read_header's frame: the packed identity as read (with its terminator) at A6-32, and
// below it the characters unpacked from it, before they go to the caller's 32-byte area.
constexpr int32_t kPackedArea = -32;
constexpr int32_t kUnpackedArea = -96;
constexpr int32_t kHeaderFrame = -96;
constexpr uint16_t kHeaderSaved = regs_d(6, 7) | regs_a(3, 4);
constexpr uint32_t kMaxPacked = save_file::kIdentityArea - 1;      // and the terminator
constexpr uint32_t kMaxIdentity = save_file::kIdentityArea - 1;    // likewise
}  // namespace

// nv_read_header(handle, output): the stored identity, unpacked, NUL-ended into output (at
// most 32 bytes with the terminator); 0, or -1 with output empty. A3 handle, A4 output,
// D7 packed length, D6 characters.
ROUTINE(nv_read_header, 0x104BD0, 0x104C66) {
  BEGIN(nv_read_header)
    COUNT(5);
    link(6, kHeaderFrame);
    movem_push(kHeaderSaved);
    cpu.a[3] = frame_arg(0);
    cpu.a[4] = frame_arg(1);
    if (cpu.a[3] == 0) {
      COUNT(2);
      set_errno(kNvNullHandle);
      set_d0(kFailed);
      GOTO(0x104C5C);
    }
    COUNT(5);
    push_args({path_of(cpu.a[3]), Record{cpu.a[3]}.get(nv_handle::identity_offset), 0});
    CALL(os9_seek, 0x104C02)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) GOTO(0x104C54);
    COUNT(4);
    cpu.d[7] = sext16(Record{cpu.a[3]}.get(nv_handle::second_offset) - Record{cpu.a[3]}.get(nv_handle::identity_offset));
    // The header is the file's: a length that does not fit the area is a damaged file.
    if (int32_t(cpu.d[7]) <= 0 || cpu.d[7] > kMaxPacked) GOTO(0x104C54);
    COUNT(5);
    push_args({path_of(cpu.a[3]), frame_address(kPackedArea), cpu.d[7]});
    CALL(os9_read, 0x104C2A)
    COUNT(3);
    cpu.a[7] += 12;
    // A file that ends inside its identity, or a failed read, leaves the area stale.
    if (cpu.d[0] != cpu.d[7]) GOTO(0x104C54);
    COUNT(7);
    write8(frame_address(kPackedArea) + cpu.d[7], 0);
    push_args({frame_address(kPackedArea), frame_address(kUnpackedArea), cpu.d[7], symbol_alphabet.get(),
               save_file::kPackWidth});
    CALL(unpack_symbols, 0x104C4A)
    COUNT(3);
    cpu.a[7] += 20;
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] > kMaxIdentity) GOTO(0x104C54);
    // Copy the characters and their terminator to the caller.
    COUNT(3 + 2 * cpu.d[6]);
    for (uint32_t i = 0; i < cpu.d[6]; ++i) write8(cpu.a[4] + i, read8(frame_address(kUnpackedArea) + i));
    write8(cpu.a[4] + cpu.d[6], 0);
    set_d0(0);
    GOTO(0x104C5C);
  LABEL(0x104C54)
    COUNT(2);
    write8(cpu.a[4], 0);
    set_d0(kFailed);
  LABEL(0x104C5C)
    COUNT(3);
    cpu.a[7] = frame_address(kHeaderFrame) - 16;
    movem_pop(kHeaderSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nv_read_header, 0x104C02, 0x104C2A, 0x104C4A, 0x104C54, 0x104C5C);
