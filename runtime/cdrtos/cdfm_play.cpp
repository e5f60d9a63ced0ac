// Real-time play: at every sector event the next sector of the playing file goes, by its
// channel and kind, into the game's play lists in emulated memory or to the audio driver.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/media/audio.h"

namespace {

// Runs a single play, held in play_state, one sector per call of play_next_sector. start_play
// records the file, the PCB and the calling process; the sector step then filters by file number
// and channel, hands the data to deliver_to_pcl or the audio driver, and finally acts on the
// record, trigger and end-of-file bits. finish_play reports the end in the PCB and clears active,
// which callers test to see that the play is over. PCB and play lists are read from emulated
// memory at each sector, so changes the game makes there take effect during the play.
constexpr uint32_t kAudioSectorSize = 2304;  // 18 sound groups

std::string file_name(int32_t slot) {
  const OpenFile* f = open_file(slot);
  return f ? escape_text(f->file->name, std::strlen(f->file->name)) : std::string("?");
}

// Return addresses into translated code on the emulated stack, for the busy report.
std::string back_trace() {
  std::string text;
  for (uint32_t j = 0; j < 40; ++j) {
    // Longwords are read at every second byte because 16-bit items on the stack can leave a return
    // address off a 4-byte boundary. Odd values cannot be instruction addresses.
    uint32_t v = read32(cpu.a[7] + 2 * j);
    if ((v & 1) || !in_translated_range(v)) continue;
    if (text.size() >= 200) break;
    char item[16];
    std::snprintf(item, sizeof item, " %06x", v);
    text += item;
  }
  return text;
}

void log_cil(const char* kind, uint32_t cil, int entries) {
  if (!cil) return;
  for (int ch = 0; ch < entries; ++ch) {
    uint32_t pcl = read32(cil + 4 * uint32_t(ch));
    if (!pcl) continue;
    log_line(2, "  %s cil %06x chan %d -> pcl %06x ctrl %02x buf %06x sz %u cnt %u nxt %06x sig %u", kind, cil,
             ch, pcl, read8(pcl + kPclControl), read32(pcl + kPclBuffer), read32(pcl + kPclBufferSize),
             read32(pcl + kPclCount), read32(pcl + kPclNext), read16(pcl + kPclSignal));
  }
}

// The signal goes to the process that started the play, whichever one is running at the sector
// event.
void send(uint32_t signal) { queue_signal(play_state.pid, int32_t(signal)); }

// One sector into the play list of its channel; the list moves on when it is full.
void deliver_to_pcl(uint32_t cil, uint32_t channel, const uint8_t* sector, uint32_t size, uint8_t submode,
                    uint8_t coding) {
  // Entries are 4 bytes, so channel 3 is at cil + 12. The caller must keep the channel within the
  // list, which has only 16 entries for audio.
  uint32_t pcl = read32(cil + 4 * channel);
  if (!pcl) return;
  // Bit 0 marks a full list. It is set below and not cleared in this code, so the game must clear
  // it before the list comes round again.
  if (read8(pcl + kPclControl) & 1) {
    log_line(1, "play overrun on PCL %06x (chan %d)", pcl & kAddressMask, int(channel));
    finish_play(E_Read);
    return;
  }
  // Written ahead of the buffer test, so a list without a buffer still receives them.
  write8(pcl + kPclSubmode, submode);
  write8(pcl + kPclCoding, coding);
  uint32_t buffer = read32(pcl + kPclBuffer);
  uint32_t count = read32(pcl + kPclCount);
  if (buffer) {
    // The game's buffer and count are not trusted: a store that would run past emulated
    // memory ends the play with an error instead of wrapping over low memory.
    uint64_t at = uint64_t(buffer & kAddressMask) + count;
    // The sum is 64 bits wide: buffer 0x20000 with count 0xFFFFFF00 would wrap to 0x1FF00 in 32
    // bits and pass.
    if (at + size > kMemorySize) {
      log_line(1, "play list PCL %06x buffer %06x count %u runs past memory (chan %d)", pcl & kAddressMask,
               buffer & kAddressMask, count, int(channel));
      finish_play(E_Read);
      return;
    }
    mem_copy_in(uint32_t(at), sector + kUserDataOffset, size);
    count += size;
    write32(pcl + kPclCount, count);
    // The count is in bytes but the buffer size is in sectors. With room for 2 sectors of 2324
    // bytes, 2324 gives 1 and returns; 4648 gives 2 and the list is full.
    if (count / size < read32(pcl + kPclBufferSize)) return;
  }
  // Full (a list without a buffer is full after one sector, whose data is dropped).
  write8(pcl + kPclControl, read8(pcl + kPclControl) | 1);
  // A next of 0 leaves the channel without a list, and its later sectors are dropped at the null
  // check above. A list may also name itself as next.
  write32(cil + 4 * channel, read32(pcl + kPclNext));
  uint32_t signal = read16(pcl + kPclSignal);
  if (LogLevel >= 2) log_line(2, "PCL %06x full (%u sectors), sig %u", pcl & kAddressMask, count / size, signal);
  if (signal) send(signal);
}

}  // namespace

int start_play(int32_t slot, uint32_t pcb) {
  const OpenFile* f = open_file(slot);
  if (!f) return E_BPNum;
  std::string name = file_name(slot);
  // A running play is replaced without status or signal to its PCB. The report must come before
  // the assignments below, which overwrite the old slot and PCB.
  if (play_state.active)
    log_line(1, "SS_Play while busy (old pcb %06x %s, new pcb %06x %s):%s", play_state.pcb & kAddressMask,
             file_name(play_state.slot).c_str(), pcb & kAddressMask, name.c_str(), back_trace().c_str());
  play_state.active = 1;
  play_state.slot = slot;
  play_state.pcb = pcb;
  play_state.pid = current_pid();
  // Rounds down to a whole sector: position 5000 starts at sector 2.
  play_state.next_index = f->position / uint32_t(kForm1DataSize);
  play_state.sector_count = disc_sector_count(f->file->size);
  write16(pcb + kPcbStatus, 0);
  if (LogLevel >= 2) {
    log_line(2, "SS_Play %s pcb %06x from sector %u chan %08x achan %04x rec %u", name.c_str(), pcb & kAddressMask,
             play_state.next_index, read32(pcb + kPcbChannels), read16(pcb + kPcbAudioChannels),
             read32(pcb + kPcbRecords));
    log_cil("video", read32(pcb + kPcbVideoCil), 32);
    log_cil("audio", read32(pcb + kPcbAudioCil), 16);
    log_cil("data", read32(pcb + kPcbDataCil), 32);
  }
  return 0;
}

void finish_play(int error) {
  uint32_t pcb = play_state.pcb;
  // Bit 8 marks the end and bit 15 an error; the last submode stays in the low byte.
  write16(pcb + kPcbStatus, read16(pcb + kPcbStatus) | 0x0100 | (error ? 0x8000 : 0));
  // Read before an error code replaces it in the PCB, so the game is still sent the signal it
  // asked for.
  uint32_t signal = read16(pcb + kPcbSignal);
  if (error) write16(pcb + kPcbSignal, uint32_t(error));
  play_state.active = 0;
  if (LogLevel >= 2) log_line(2, "play finished (err %d), sig %u", error, signal);
  if (signal) send(signal);
}

void play_next_sector() {
  if (!play_state.active) return;
  OpenFile* f = open_file(play_state.slot);
  if (!f) {  // the file's slot went away under the play
    play_state.active = 0;
    return;
  }
  // Also reached at the first event when play started at or past the end of the file.
  if (play_state.next_index >= play_state.sector_count) {
    finish_play(0);
    return;
  }
  uint8_t sector[kRawSectorSize];
  uint32_t index = play_state.next_index;
  uint64_t lsn = uint64_t(f->file->lsn) + index;
  // On failure neither the position nor next_index has moved past the sector.
  if (!disc_read_sector(lsn, sector)) {
    // The drive gave up on the sector: the play ends with the read error, as an overrun does.
    log_line(1, "play read error at sector %u of %s", index, file_name(play_state.slot).c_str());
    finish_play(E_Read);
    return;
  }
  uint8_t file_number = sector[kSubFileNumber];
  // Five bits keep the channel in 0 to 31, within the shift of the channel mask below.
  uint32_t channel = sector[kSubChannel] & 0x1F;
  uint8_t submode = sector[kSubSubmode];
  uint8_t coding = sector[kSubCoding];
  uint64_t position = (uint64_t(index) + 1) * kForm1DataSize;
  // In a file of nearly 4 GB the end of the last sector can be 2^32, which would wrap to 0.
  f->position = position > UINT32_MAX ? UINT32_MAX : uint32_t(position);
  play_state.next_index = index + 1;
  if (LogLevel >= 3)
    log_line(3, "  sector %u fn %u ch %u sm %02x ci %02x", index, file_number, channel, submode, coding);

  // Nothing in another file's sector counts, not even its end-of-file bit, though position and
  // index have moved on.
  if (file_number != f->file->file_number) return;
  uint32_t pcb = play_state.pcb;
  // For an unselected channel only the end-of-file bit matters; records, triggers and the PCB
  // status are left alone.
  if (!(read32(pcb + kPcbChannels) & (1u << channel))) {
    if (submode & kSmEndOfFile) finish_play(0);
    return;
  }
  // Keeps bit 8 alone from the old status, so an old 0x8100 becomes 0x0100 plus the new submode.
  write16(pcb + kPcbStatus, (read16(pcb + kPcbStatus) >> 8 & 1) << 8 | submode);

  bool audio = submode & kSmAudio;
  uint32_t size = !(submode & kSmForm2) ? uint32_t(kForm1DataSize)
                  : audio                ? kAudioSectorSize
                                         : uint32_t(kForm2DataSize);
  if (submode & (kSmVideo | kSmAudio | kSmData)) {
    if (audio && channel < 16 && (read16(pcb + kPcbAudioChannels) & (1u << channel))) {
      play_audio_sector(sector);
    } else {
      uint32_t cil = (submode & kSmVideo) ? read32(pcb + kPcbVideoCil)
                     : audio              ? read32(pcb + kPcbAudioCil)
                                          : read32(pcb + kPcbDataCil);
      // Audio channel 19 would read an entry at cil + 76, beyond the 16 entries, so its data is
      // dropped.
      if (cil && !(audio && channel >= 16)) {
        deliver_to_pcl(cil, channel, sector, size, submode, coding);
        // Going on could finish the play a second time and send its signal again.
        if (!play_state.active) return;  // overrun
      }
    }
  }

  if (submode & kSmEndOfRecord) {
    uint32_t records = read32(pcb + kPcbRecords);
    // Tested before the decrement, which would otherwise wrap 0 to 0xFFFFFFFF.
    if (records == 0) {
      finish_play(0);
      return;
    }
    write32(pcb + kPcbRecords, --records);
    // The last record returns here, so the game gets the signal from finish_play and not a second
    // one for the record.
    if (records == 0) {
      finish_play(0);
      return;
    }
  }
  if (submode & (kSmEndOfRecord | kSmTrigger)) {
    uint32_t signal = read16(pcb + kPcbSignal);
    if (signal) send(signal);
  }
  // A record count of 0 without an end of record still lets one selected sector through before the
  // play ends.
  if (read32(pcb + kPcbRecords) == 0) {
    finish_play(0);
    return;
  }
  // If the sector also ended a record, its signal has gone out above and finish_play sends
  // another.
  if (submode & kSmEndOfFile) finish_play(0);
}
