// The three save slots: one save file per slot on the NVRAM device, the device's free space,
// loading and saving a game, and the start-up's survey of which slots can be loaded or
// written.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFailed = 0xFFFFFFFFu;
constexpr uint32_t kGetStt = 0x8D;
constexpr uint32_t kFreeSpaceCode = 0x43;  // get-status: the NVRAM device's free bytes
constexpr uint32_t kMemType = 0x81;        // the handles' memory and the device's open mode
constexpr uint32_t kDataBytes = 99;        // a saved game's data area
constexpr uint32_t kReadLimit = 100;       // one more than a game's data area: a longer one shows
constexpr uint32_t kSpareBytes = 128;      // what a file needs on the device beyond its data
constexpr uint32_t kSaveLength = 65;
constexpr uint32_t kLengthToSize = 34;     // save_data_length + 34 = the data area's size
constexpr uint32_t kNoRoom = 99;
constexpr uint32_t kEndOfFile = 211;
constexpr uint32_t kFileDigit = 10;        // the slot digit's place in save_file_name
constexpr uint32_t kHostDigit = 16;        // and in save_host_name
constexpr uint32_t kSlots = 3;

// Pushes nv_open's or nv_create's name and host arguments, last first.
void push_names() {
  push_long(save_host_name.address());
  push_long(save_file_name.address());
}
// One byte from the frame copy into save_data_area: MOVE.B (A0)+,(A1)+.
void move_byte() {
  write8(cpu.a[1], read8(cpu.a[0]));
  cpu.a[0] += 1;
  cpu.a[1] += 1;
}
// DBRA Dn: the low word counts down; true while it has not passed 0.
bool dbra(uint32_t& reg) {
  set_low16(reg, reg - 1);
  return (reg & 0xFFFF) != 0xFFFF;
}
}  // namespace

// nvr_free_space(): D0 the NVRAM path in, the free bytes or -1 out; D1 the status code.
ROUTINE(nvr_free_space, 0x100684, 0x1006A0) {
  BEGIN(nvr_free_space)
    COUNT(3);
    push_long(cpu.d[2]);
    set_low16(cpu.d[1], kFreeSpaceCode);
    TRAP0(kGetStt, 0x10068E)
    COUNT(1);
    if (cpu.c) {
      COUNT(3);
      minus_one();
      cpu.d[2] = pop_long();
      RTS();
    }
    COUNT(3);
    set_d0(cpu.d[2]);
    cpu.d[2] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(nvr_free_space, 0x10068E);

// create_file_and_host_names(slot): D0 the slot digit.
ROUTINE(create_file_and_host_names, 0x1089C6, 0x108A14) {
  BEGIN(create_file_and_host_names)
    COUNT(8);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    set_low8(cpu.d[0], cpu.d[0] + '0');
    save_file_name.at(kFileDigit).set(cpu.d[0]);
    cpu.d[0] = frame_arg(0);
    set_low8(cpu.d[0], cpu.d[0] + '0');
    save_host_name.at(kHostDigit).set(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(create_file_and_host_names);

// load_game_from_NVR(slot): A3 the handle, D7 the count read into the copy at A6-100.
// Only a data area of exactly a game's 99 bytes is taken: any other length closes the file and
// gives 211, so a foreign file never writes past save_data_area nor decodes stale bytes; and
// the copy goes into save_data_area only after a good close, so a failed load changes nothing.
ROUTINE(load_game_from_NVR, 0x108A14, 0x108AB2) {
  constexpr int32_t kCopy = -int32_t(kReadLimit);
  constexpr uint16_t kSaved = regs_d(2, 2) | regs_d(7, 7) | regs_a(3, 3);  // D2: the nv_* change it
  BEGIN(load_game_from_NVR)
    COUNT(4);
    link(6, kCopy);
    movem_push(kSaved);
    push_long(frame_arg(0));
    CALL(create_file_and_host_names, 0x108A26)
    COUNT(5);
    cpu.a[7] += 4;
    push_long(kMemType);
    push_names();
    CALL_ADDR(nv_open_start, 0x108A3A)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] != 0) GOTO(0x108A52);
    COUNT(2);
    push_long(0);
    CALL_ADDR(nv_close_start, 0x108A48)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(lib_errno.get());
    GOTO(0x108AA8);
  LABEL(0x108A52)
    COUNT(4);
    push_args({cpu.a[3], frame_address(kCopy), kReadLimit});
    CALL_ADDR(nv_read_start, 0x108A5E)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] = cpu.d[0];
    push_long(cpu.a[3]);
    CALL_ADDR(nv_close_start, 0x108A6A)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[7] == kFailed) {
      COUNT(2);
      set_d0(lib_errno.get());
      GOTO(0x108AA8);
    }
    COUNT(2);
    if (cpu.d[7] != kDataBytes) {
      COUNT(2);
      set_d0(kEndOfFile);
      GOTO(0x108AA8);
    }
    COUNT(2);
    if (cpu.d[0] == kFailed) {
      COUNT(2);
      set_d0(lib_errno.get());
      GOTO(0x108AA8);
    }
    COUNT(3);
    cpu.a[0] = frame_address(kCopy);
    cpu.a[1] = save_data_area.address();
    cpu.d[0] = kDataBytes - 1;
  LABEL(0x108A8C)
    COUNT(2);
    move_byte();
    if (dbra(cpu.d[0])) BACK_EDGE(0x108A8C);
    COUNT(1);
    CALL(decode_mem_space, 0x108A96)
    COUNT(1);
    set_d0(0);
  LABEL(0x108AA8)
    COUNT(3);
    cpu.a[7] = cpu.a[6] + uint32_t(kCopy) - 12;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(load_game_from_NVR, 0x108A26, 0x108A3A, 0x108A48, 0x108A52, 0x108A5E, 0x108A6A,
                 0x108A8C, 0x108A96, 0x108AA8);

// nvr_avail(): D7 the device's path, D6 its free bytes. The open is not tested: a failed one
// makes the get-status fail and gives -1.
ROUTINE(nvr_avail, 0x108AB2, 0x108AEE) {
  BEGIN(nvr_avail)
    COUNT(5);
    link(6, 0);
    movem_push(kD6D7);
    push_long(kMemType);
    push_long(nvr_device_name.address());
    CALL_ADDR(os9_open_start, 0x108AC8)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = cpu.d[0];
    push_long(cpu.d[7]);
    CALL(nvr_free_space, 0x108AD0)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[6] = cpu.d[0];
    push_long(cpu.d[7]);
    CALL_ADDR(os9_close_start, 0x108ADC)
    COUNT(5);
    cpu.a[7] += 4;
    set_d0(cpu.d[6]);
    cpu.a[7] = cpu.a[6] - 8;
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(nvr_avail, 0x108AC8, 0x108AD0, 0x108ADC);

// save_game_to_NVR(slot): D7 the data area's size, D6 the result, D5 1 while the slot's old
// save is kept in the copy at A6-100, A3 the handle.
// The old save is read before its file goes, and when the new one is refused or fails it is
// deleted and the old one written back, so a failed save never loses the slot's game; only
// when that write-back fails too does the slot count as empty.
ROUTINE(save_game_to_NVR, 0x108AEE, 0x108BAC) {
  constexpr int32_t kCopy = -int32_t(kReadLimit);
  constexpr uint16_t kSaved = regs_d(2, 2) | regs_d(5, 7) | regs_a(3, 3);
  BEGIN(save_game_to_NVR)
    COUNT(4);
    link(6, kCopy);
    movem_push(kSaved);
    push_long(frame_arg(0));
    CALL(create_file_and_host_names, 0x108AFA)
    COUNT(3);
    cpu.a[7] += 4;
    save_data_length.set(kSaveLength);
    cpu.d[5] = 0;
    // Keep the slot's old save, when it is one of the game's.
    COUNT(3);
    push_long(kMemType);
    push_names();
    CALL_ADDR(nv_open_start, 0x108B00)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) GOTO(0x108B0E);
    COUNT(4);
    push_args({cpu.a[3], frame_address(kCopy), kReadLimit});
    CALL_ADDR(nv_read_start, 0x108B04)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[6] = cpu.d[0];
    push_long(cpu.a[3]);
    CALL_ADDR(nv_close_start, 0x108B08)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[6] == kDataBytes) {
      COUNT(1);
      cpu.d[5] = 1;
    }
  LABEL(0x108B0E)
    COUNT(2);
    push_long(save_file_name.address());
    CALL_ADDR(nv_delete_start, 0x108B12)
    COUNT(1);
    cpu.a[7] += 4;
    CALL(nvr_avail, 0x108B16)
    COUNT(5);
    cpu.d[7] = save_data_length.get() + kLengthToSize;
    if (int32_t(cpu.d[0]) < int32_t(cpu.d[7] + kSpareBytes)) {
      COUNT(1);
      cpu.d[6] = kNoRoom;
      GOTO(0x108B5A);
    }
    COUNT(5);
    push_args({save_header_text.address(), cpu.d[7], kMemType});
    push_names();
    CALL_ADDR(nv_create_start, 0x108B22)
    COUNT(3);
    cpu.a[7] += 20;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) GOTO(0x108B56);
    CALL(encode_mem_space, 0x108B28)
    COUNT(4);
    push_args({cpu.a[3], save_data_area.address(), cpu.d[7]});
    CALL_ADDR(nv_write_start, 0x108B30)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] != kFailed) GOTO(0x108B40);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL_ADDR(nv_close_start, 0x108B3A)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x108B56);
  LABEL(0x108B40)
    COUNT(2);
    push_long(cpu.a[3]);
    CALL_ADDR(nv_close_start, 0x108B46)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] == kFailed) GOTO(0x108B56);
    COUNT(4);
    save_slot_empty.at(frame_arg(0) - 1).set(0);
    set_d0(0);
    GOTO(0x108BA2);
  LABEL(0x108B56)
    COUNT(1);
    cpu.d[6] = lib_errno.get();
  LABEL(0x108B5A)
    // Refused or failed: no partial file stays, and the old save goes back.
    COUNT(2);
    push_long(save_file_name.address());
    CALL_ADDR(nv_delete_start, 0x108B60)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[5] == 0) GOTO(0x108B9E);
    COUNT(6);
    push_args({save_header_text.address(), kDataBytes, kMemType});
    push_names();
    CALL_ADDR(nv_create_start, 0x108B6C)
    COUNT(3);
    cpu.a[7] += 20;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) GOTO(0x108B8E);
    COUNT(4);
    push_args({cpu.a[3], frame_address(kCopy), kDataBytes});
    CALL_ADDR(nv_write_start, 0x108B76)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[5] = cpu.d[0];
    push_long(cpu.a[3]);
    CALL_ADDR(nv_close_start, 0x108B80)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[5] != kDataBytes) GOTO(0x108B8E);
    COUNT(1);
    if (cpu.d[0] != kFailed) GOTO(0x108B9E);
  LABEL(0x108B8E)
    // The old save is lost as well: whatever half of it was written goes too.
    COUNT(2);
    push_long(save_file_name.address());
    CALL_ADDR(nv_delete_start, 0x108B94)
    COUNT(3);
    cpu.a[7] += 4;
    save_slot_empty.at(frame_arg(0) - 1).set(1);
  LABEL(0x108B9E)
    COUNT(1);
    set_d0(cpu.d[6]);
  LABEL(0x108BA2)
    COUNT(3);
    cpu.a[7] = cpu.a[6] + uint32_t(kCopy) - 20;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(save_game_to_NVR, 0x108AFA, 0x108B00, 0x108B04, 0x108B08, 0x108B0E, 0x108B12,
                 0x108B16, 0x108B22, 0x108B28, 0x108B30, 0x108B3A, 0x108B40, 0x108B46, 0x108B56,
                 0x108B5A, 0x108B60, 0x108B6C, 0x108B76, 0x108B80, 0x108B8E, 0x108B94, 0x108B9E,
                 0x108BA2);

// verify_save_space(): D7 the slot (and index), D6 the handle, then the free bytes; D5 the
// number of empty slots.
ROUTINE(verify_save_space, 0x108CF4, 0x108E8E) {
  constexpr uint16_t kSaved = regs_d(2, 2) | regs_d(5, 7);
  constexpr int32_t kOne = int32_t(kDataBytes + kSpareBytes);  // one save's room: 227
  BEGIN(verify_save_space)
    COUNT(4);
    link(6, 0);
    movem_push(kSaved);
    cpu.d[7] = 0;
  LABEL(0x108D00)
    COUNT(5);
    save_slot_usable.at(cpu.d[7]).set(1);
    save_slot_empty.at(cpu.d[7]).set(0);
    cpu.d[7] += 1;
    if (cpu.d[7] < 4) BACK_EDGE(0x108D00);
    COUNT(1);
    cpu.d[7] = 1;
  LABEL(0x108D12)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(create_file_and_host_names, 0x108D18)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(kMemType);
    push_names();
    CALL_ADDR(nv_open_start, 0x108D2A)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] == 0) {
      COUNT(3);
      save_slot_empty.at(cpu.d[7] - 1).set(1);
      save_slot_usable.at(cpu.d[7] - 1).set(0);
    }
    COUNT(1);
    push_long(cpu.d[6]);
    CALL_ADDR(nv_close_start, 0x108D48)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] += 1;
    if (cpu.d[7] <= kSlots) BACK_EDGE(0x108D12);
    CALL(nvr_avail, 0x108D56)
    COUNT(6);
    cpu.d[6] = cpu.d[0];
    cpu.d[5] = save_slot_empty.at(0).get() + save_slot_empty.at(1).get() + save_slot_empty.at(2).get();
    {
      const int32_t free = int32_t(cpu.d[6]);
      if (free > 3 * kOne) {
        COUNT(4);
        for (uint32_t s = 0; s < kSlots; ++s) save_slot_usable.at(s).set(1);
      } else if (cpu.d[5] == 0) {
        COUNT(1);
      } else if (cpu.d[5] == kSlots) {
        COUNT(4);
        if (free >= 2 * kOne) {
          save_slot_usable.at(0).set(1);
          save_slot_usable.at(1).set(1);
        } else if (free >= kOne) {
          save_slot_usable.at(0).set(1);
        } else {
          save_space_full.set(1);
        }
      } else if (cpu.d[5] == 2) {
        COUNT(5);
        if (free >= 2 * kOne) {
          for (uint32_t s = 0; s < kSlots; ++s) save_slot_usable.at(s).set(1);
        } else if (free >= kOne) {
          save_slot_usable.at(save_slot_empty.at(0).get() != 0 ? 0 : 1).set(1);
        }
      } else {
        COUNT(3);
        if (free >= kOne)
          for (uint32_t s = 0; s < kSlots; ++s) save_slot_usable.at(s).set(1);
      }
    }
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 16;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(verify_save_space, 0x108D00, 0x108D12, 0x108D18, 0x108D2A, 0x108D48, 0x108D56);
