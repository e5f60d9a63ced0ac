// wav_check: checks a "--wav" dump of an end-to-end run against the sound it must hold,
// worked out here on its own from the ADPCM data the run played.
//
//   wav_check header WAV                  the 44-byte header agrees with the file
//   wav_check maps WAV MODULE             the sound-map fixture (tools/fixtures/soundwav/maps.s)
//   wav_check stream WAV DISC FNUM CHAN   every audio sector of that file number and channel
//                                         on the raw disc image, streamed in disc order
//   wav_check params DISC FNUM CHAN       those sectors' sound groups, on the disc alone: for
//                                         each coding among them, every range and every
//                                         filter is some sound unit's
//   wav_check chain WAV DISC FROM MUSIC_FNUM MUSIC_CHAN EFFECT_FNUM
//                                         the game's chain of one-sector sound maps (coding
//                                         5) from the first sound at or after FROM seconds
//                                         to the dump's end: each map a music sector of that
//                                         file number and channel, or silence, with or without
//                                         one sector of an effect (channels 0-5 of
//                                         EFFECT_FNUM) merged into it, each following the one
//                                         before without a gap, its decoder carried on; the
//                                         music in its track's order (the tracks are the
//                                         music sectors in disc order, each ended by the end
//                                         of its record): after sector k the track's next
//                                         sector, or its first where the game starts the
//                                         track again, after a silent map or at its end
//   wav_check play WAV DISC FILE SECTOR CHAN FROM UNTIL
//                                         one audio-only real-time play of one record: the
//                                         audio sectors of the named file's number on that
//                                         channel from file sector SECTOR to the record's
//                                         end, streamed, heard from the first sound at or
//                                         after FROM seconds through the game's attenuation
//                                         (both channels to both outputs at one level, which
//                                         may change anywhere), without a silent run inserted
//                                         into it, and still heard at UNTIL seconds
//
// Each expected piece is placed where its first non-zero frame is found; everything around
// the pieces must be silent. A frame may differ by 1 from the expectation (the resamplers
// truncate a floating-point product). Inside the stream, every run of silence that the dump
// holds and the stream does not is reported with its place and length, and the check goes
// on behind it; any such run fails the check. Exit status 0 when the dump matches; 1 and a
// message saying where it does not.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Frame {
  int32_t left, right;
};
using Frames = std::vector<Frame>;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "wav_check: %s\n", what.c_str());
  std::exit(1);
}

std::vector<uint8_t> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) fail("cannot read " + name);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The dump's frames, after its header is checked field by field.
Frames read_wav(const std::string& name) {
  std::vector<uint8_t> b = read_file(name);
  if (b.size() < 44) fail(name + ": shorter than a WAV header");
  auto tag = [&](size_t at, const char* text) {
    if (std::memcmp(&b[at], text, 4) != 0) fail(name + ": no '" + text + "' at byte " + std::to_string(at));
  };
  tag(0, "RIFF");
  tag(8, "WAVE");
  tag(12, "fmt ");
  tag(36, "data");
  struct Field {
    size_t at;
    uint32_t value;
    int width;
  };
  const uint32_t data = uint32_t(b.size() - 44);
  const Field fields[] = {{4, data + 36, 4}, {16, 16, 4}, {20, 1, 2},   {22, 2, 2},
                          {24, 44100, 4},    {28, 176400, 4}, {32, 4, 2}, {34, 16, 2}, {40, data, 4}};
  for (const Field& f : fields) {
    uint32_t got = f.width == 4 ? le32(b, f.at) : le16(b, f.at);
    if (got != f.value)
      fail(name + ": header byte " + std::to_string(f.at) + " holds " + std::to_string(got) + ", not " +
           std::to_string(f.value));
  }
  if (data % 4) fail(name + ": data is not a whole number of frames");
  Frames out(data / 4);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = {int16_t(le16(b, 44 + 4 * i)), int16_t(le16(b, 46 + 4 * i))};
  return out;
}

// ---- ADPCM: sound groups of 128 bytes, 28 samples a sound unit ------------------------------

struct Decoder {
  int32_t s1[2] = {0, 0}, s2[2] = {0, 0};  // previous two outputs, left and right
};

bool stereo(int coding) { return (coding & 3) == 1; }
int rate(int coding) { return ((coding >> 2) & 3) == 1 ? 18900 : 37800; }
bool eight_bit(int coding) { return ((coding >> 4) & 3) == 1; }

// Appends one group's frames to `out` (mono: both channels alike).
void decode_group(const uint8_t* g, int coding, Decoder& dec, Frames& out) {
  static const int k0[4] = {0, 60, 115, 98}, k1[4] = {0, 0, -52, -55};
  const int units = eight_bit(coding) ? 4 : 8;
  int32_t unit[8][28];
  for (int u = 0; u < units; ++u) {
    int range = g[4 + u] & 15, filter = (g[4 + u] >> 4) & 3;
    int ch = stereo(coding) ? u & 1 : 0;
    for (int j = 0; j < 28; ++j) {
      int32_t d;
      if (eight_bit(coding)) {
        d = int32_t(int8_t(g[16 + 4 * j + u])) * 256;
      } else {
        int nib = (g[16 + 4 * j + u / 2] >> ((u & 1) ? 4 : 0)) & 15;
        d = (nib >= 8 ? nib - 16 : nib) * 4096;
      }
      d >>= range;
      int32_t s = d + ((k0[filter] * dec.s1[ch] + k1[filter] * dec.s2[ch] + 32) >> 6);
      s = std::clamp(s, -32768, 32767);
      unit[u][j] = s;
      dec.s2[ch] = dec.s1[ch];
      dec.s1[ch] = s;
    }
  }
  if (stereo(coding)) {
    for (int k = 0; 2 * k < units; ++k)
      for (int j = 0; j < 28; ++j) out.push_back({unit[2 * k][j], unit[2 * k + 1][j]});
  } else {
    for (int u = 0; u < units; ++u)
      for (int j = 0; j < 28; ++j) out.push_back({unit[u][j], unit[u][j]});
  }
}

// A sound map played whole: interpolated between each decoded frame and the next.
Frames sound_map(const uint8_t* groups, int count, int coding, Decoder& dec, bool swap) {
  Frames s;
  for (int i = 0; i < count; ++i) decode_group(groups + 128 * i, coding, dec, s);
  const double r = rate(coding);
  const int64_t n = int64_t(s.size());
  const int64_t frames = int64_t(double(n) * 44100.0 / r);
  Frames out;
  for (int64_t i = 0; i < frames; ++i) {
    double p = double(i) * r / 44100.0;
    int64_t k = int64_t(p);
    int64_t k1 = k + 1 < n ? k + 1 : k;
    double t = p - double(k);
    Frame f{int32_t((s[k1].left - s[k].left) * t + s[k].left), int32_t((s[k1].right - s[k].right) * t + s[k].right)};
    out.push_back(swap ? Frame{f.right, f.left} : f);
  }
  return out;
}

// Real-time sectors: interpolated between the previous decoded frame and the current one,
// the previous of a sector's first frame being the last of the sector before.
struct Stream {
  Decoder dec;
  double position = 0;
  Frame last{0, 0};
  Frames out;
  void sector(const uint8_t* raw) {
    const int coding = raw[19];
    Frames s;
    for (int g = 0; g < 18; ++g) decode_group(raw + 24 + 128 * g, coding, dec, s);
    const double step = double(rate(coding)) / 44100.0;
    const double n = double(s.size());
    double p = position;
    while (p < n) {
      size_t i = size_t(p);
      double t = p - double(i);
      Frame prev = i == 0 ? last : s[i - 1];
      out.push_back({int32_t((s[i].left - prev.left) * t + prev.left), int32_t((s[i].right - prev.right) * t + prev.right)});
      p += step;
    }
    position = p - n;
    if (!s.empty()) last = s.back();
  }
};

// ---- matching -----------------------------------------------------------------------------

size_t first_sound(const Frames& f, size_t from) {
  while (from < f.size() && f[from].left == 0 && f[from].right == 0) ++from;
  return from;
}

void expect_silent(const Frames& wav, size_t from, size_t to, const char* where) {
  for (size_t i = from; i < to && i < wav.size(); ++i)
    if (wav[i].left || wav[i].right)
      fail(std::string("sound ") + where + " at frame " + std::to_string(i) + ": " + std::to_string(wav[i].left) +
           ", " + std::to_string(wav[i].right));
}

// Places `piece` at the first sound from `search` on and compares it; returns the frame after it.
size_t match(const Frames& wav, size_t search, const Frames& piece, const char* name) {
  size_t lead = first_sound(piece, 0);
  if (lead == piece.size()) fail(std::string(name) + ": the expected piece is silent");
  size_t found = first_sound(wav, search);
  if (found == wav.size()) fail(std::string(name) + ": no sound in the dump from frame " + std::to_string(search));
  if (found < search + lead) fail(std::string(name) + ": starts too early, at frame " + std::to_string(found));
  size_t at = found - lead;
  if (at + piece.size() > wav.size())
    fail(std::string(name) + ": the dump ends " + std::to_string(at + piece.size() - wav.size()) +
         " frames before the piece does");
  int off_by_one = 0;
  for (size_t i = 0; i < piece.size(); ++i) {
    const Frame& w = wav[at + i];
    const Frame& e = piece[i];
    int dl = std::abs(w.left - e.left), dr = std::abs(w.right - e.right);
    if (dl > 1 || dr > 1)
      fail(std::string(name) + ": frame " + std::to_string(i) + " of the piece (dump frame " + std::to_string(at + i) +
           ") is " + std::to_string(w.left) + ", " + std::to_string(w.right) + "; expected " +
           std::to_string(e.left) + ", " + std::to_string(e.right));
    off_by_one += (dl || dr);
  }
  std::printf("%s: %zu frames match from dump frame %zu (%d off by one)\n", name, piece.size(), at, off_by_one);
  return at + piece.size();
}

// The maps fixture: map 1 (fresh decoder), map 2 straight after it (decoder carried on),
// silence, map 1 with a fresh decoder and the channels swapped, silence, and map 1 again
// followed by map 2's coding over map 1's third and fourth groups (the data its descriptor
// named when it was queued).
int check_maps(const Frames& wav, const std::string& module) {
  std::vector<uint8_t> m = read_file(module);
  static const char mark[] = "VSKMAPS!";
  auto it = std::search(m.begin(), m.end(), mark, mark + 8);
  if (it == m.end()) fail(module + ": no map data mark");
  size_t at = size_t(it - m.begin()) + 8;
  struct Map {
    int coding, groups;
    const uint8_t* data;
  } maps[2];
  for (Map& map : maps) {
    if (at + 2 > m.size()) fail(module + ": map data cut short");
    map.coding = m[at];
    map.groups = m[at + 1];
    at += 2;
    if (at + 128 * size_t(map.groups) > m.size()) fail(module + ": map data cut short");
    map.data = &m[at];
    at += 128 * size_t(map.groups);
  }
  Decoder dec;
  Frames one = sound_map(maps[0].data, maps[0].groups, maps[0].coding, dec, false);
  Frames two = sound_map(maps[1].data, maps[1].groups, maps[1].coding, dec, false);
  Decoder fresh;
  Frames again = sound_map(maps[0].data, maps[0].groups, maps[0].coding, fresh, true);
  Frames first = one;
  first.insert(first.end(), two.begin(), two.end());  // the queued map follows without a gap
  size_t start = first_sound(wav, 0);
  size_t end = match(wav, 0, first, "map 1 then queued map 2");
  expect_silent(wav, 0, start, "before the first map");
  size_t next = first_sound(wav, end);
  expect_silent(wav, end, next, "between the maps");
  end = match(wav, end, again, "map 1 swapped");
  Decoder carried;
  Frames last = sound_map(maps[0].data, maps[0].groups, maps[0].coding, carried, false);
  Frames repointed = sound_map(maps[0].data + 2 * 128, 2, maps[1].coding, carried, false);
  last.insert(last.end(), repointed.begin(), repointed.end());
  next = first_sound(wav, end);
  expect_silent(wav, end, next, "between the maps");
  end = match(wav, end, last, "map 1 then repointed map 2");
  expect_silent(wav, end, wav.size(), "after the last map");
  return 0;
}

bool close_to(const Frame& w, const Frame& e) { return std::abs(w.left - e.left) <= 1 && std::abs(w.right - e.right) <= 1; }
bool silent(const Frame& f) { return f.left == 0 && f.right == 0; }

// The stream placed at its first sound, with every run of silence inserted into it taken out
// and reported. Where the dump falls silent and the stream does not, the run's length L is
// the shift after which the stream goes on: the dump's next L frames are silent (or within 1
// of it, where the stream's own frames were near silence around the run), and from there on
// the dump follows the stream again over at least kResync frames of real sound. Returns the
// frame after the stream.
size_t match_stream(const Frames& wav, const Frames& piece) {
  const char* name = "streamed audio";
  size_t lead = first_sound(piece, 0);
  if (lead == piece.size()) fail(std::string(name) + ": the expected piece is silent");
  size_t found = first_sound(wav, 0);
  if (found == wav.size()) fail(std::string(name) + ": no sound in the dump");
  if (found < lead) fail(std::string(name) + ": starts too early, at frame " + std::to_string(found));
  const size_t at = found - lead;
  constexpr size_t kResync = 256;
  constexpr Frame kSilence{0, 0};
  // True when the dump from `w` follows the stream from `e` over kResync frames of sound (or to
  // the stream's end).
  auto follows = [&](size_t w, size_t e) {
    size_t sound = 0;
    for (; e < piece.size() && sound < kResync; ++w, ++e) {
      if (w >= wav.size() || !close_to(wav[w], piece[e])) return false;
      sound += !close_to(kSilence, piece[e]);
    }
    return true;
  };
  size_t holes = 0, inserted = 0;
  size_t w = at, e = 0;
  int off_by_one = 0;
  while (e < piece.size()) {
    if (w >= wav.size())
      fail(std::string(name) + ": the dump ends " + std::to_string(piece.size() - e) + " frames before the stream does");
    if (close_to(wav[w], piece[e])) {
      off_by_one += !(wav[w].left == piece[e].left && wav[w].right == piece[e].right);
      ++w;
      ++e;
      continue;
    }
    size_t length = 0;
    if (silent(wav[w])) {
      for (size_t l = 1; w + l < wav.size() && close_to(kSilence, wav[w + l - 1]); ++l)
        if (follows(w + l, e)) {
          length = l;
          break;
        }
    }
    if (!length)
      fail(std::string(name) + ": frame " + std::to_string(e) + " of the piece (dump frame " + std::to_string(w) +
           ") is " + std::to_string(wav[w].left) + ", " + std::to_string(wav[w].right) + "; expected " +
           std::to_string(piece[e].left) + ", " + std::to_string(piece[e].right));
    std::printf("%s: %zu silent frames inserted at dump frame %zu (%.3f s), before stream frame %zu\n", name, length,
                w, double(w) / 44100.0, e);
    ++holes;
    inserted += length;
    w += length;
  }
  if (holes)
    fail(std::string(name) + ": " + std::to_string(holes) + " runs of silence inserted inside the stream, " +
         std::to_string(inserted) + " frames in all");
  std::printf("%s: %zu frames match from dump frame %zu without a hole (%d off by one)\n", name, piece.size(), at,
              off_by_one);
  return w;
}

// A raw sector that is an audio sector of that file number and channel.
bool audio_of(const uint8_t* s, int fnum, int chan) {
  return s[16] == fnum && (s[17] & 0x1F) == chan && (s[18] & 0x24) == 0x24;
}

int check_stream(const Frames& wav, const std::string& disc, int fnum, int chan) {
  std::vector<uint8_t> d = read_file(disc);
  Stream st;
  int sectors = 0;
  for (size_t at = 0; at + 2352 <= d.size(); at += 2352) {
    const uint8_t* s = &d[at];
    if (audio_of(s, fnum, chan)) {
      st.sector(s);
      ++sectors;
    }
  }
  if (!sectors) fail(disc + ": no audio sectors of that file number and channel");
  std::printf("%d sectors of channel %d\n", sectors, chan);
  size_t start = first_sound(wav, 0);
  size_t end = match_stream(wav, st.out);
  expect_silent(wav, 0, start, "before the stream");
  expect_silent(wav, end, wav.size(), "after the stream");
  return 0;
}

// The sound parameters of the sound units in the sound groups of every audio sector of that
// file number and channel, counted for each coding: a stream that is to try the decoder whole
// reaches every range (0-15) and every filter (0-3).
int check_params(const std::string& disc, int fnum, int chan) {
  std::vector<uint8_t> d = read_file(disc);
  struct Used {
    int sectors = 0;
    uint32_t ranges = 0, filters = 0;
  };
  std::map<int, Used> codings;
  for (size_t at = 0; at + 2352 <= d.size(); at += 2352) {
    const uint8_t* s = &d[at];
    if (!audio_of(s, fnum, chan)) continue;
    Used& u = codings[s[19]];
    ++u.sectors;
    for (int g = 0; g < 18; ++g)
      for (int unit = 0; unit < (eight_bit(s[19]) ? 4 : 8); ++unit) {
        const uint8_t p = s[24 + 128 * g + 4 + unit];
        u.ranges |= 1u << (p & 15);
        u.filters |= 1u << ((p >> 4) & 3);
      }
  }
  if (codings.empty()) fail(disc + ": no audio sectors of that file number and channel");
  // The values in `mask` as runs: "0-15", "4-7, 12-15".
  auto runs = [](uint32_t mask, int n) {
    std::string out;
    for (int v = 0; v < n;) {
      if (!(mask >> v & 1)) {
        ++v;
        continue;
      }
      int w = v;
      while (w + 1 < n && (mask >> (w + 1) & 1)) ++w;
      out += (out.empty() ? "" : ", ") + std::to_string(v) + (w > v ? "-" + std::to_string(w) : "");
      v = w + 1;
    }
    return out.empty() ? std::string("none") : out;
  };
  std::string missing;
  for (const auto& [coding, u] : codings) {
    const int ranges = std::popcount(u.ranges), filters = std::popcount(u.filters);
    std::printf("coding 0x%02x: %d sectors, ranges %s (%d of 16), filters %s (%d of 4)\n", coding, u.sectors,
                runs(u.ranges, 16).c_str(), ranges, runs(u.filters, 4).c_str(), filters);
    if (ranges < 16 || filters < 4) {
      char name[8];
      std::snprintf(name, sizeof name, "0x%02x", coding);
      missing += std::string(missing.empty() ? "" : "; ") + "coding " + name + " miss" +
                 (ranges < 16 ? " ranges " + runs(~u.ranges, 16) : "") + (filters < 4 ? " filters " + runs(~u.filters, 4) : "");
    }
  }
  if (!missing.empty()) fail("the sound groups of " + missing);
  return 0;
}

// ---- one real-time play heard through the game's attenuation ---------------------------------

constexpr size_t kRawSector = 2352, kUserData = 24;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The disc image read a sector at a time (the image is far larger than what a check needs).
class Image {
 public:
  explicit Image(const std::string& name) : name_(name), in_(name, std::ios::binary) {
    if (!in_) fail("cannot read " + name);
    in_.seekg(0, std::ios::end);
    sectors_ = uint64_t(in_.tellg()) / kRawSector;
  }
  uint64_t sectors() const { return sectors_; }
  std::vector<uint8_t> sector(uint64_t lsn) {
    if (lsn >= sectors_) fail(name_ + ": no sector " + std::to_string(lsn));
    std::vector<uint8_t> b(kRawSector);
    in_.seekg(std::streamoff(lsn * kRawSector));
    in_.read(reinterpret_cast<char*>(b.data()), std::streamsize(kRawSector));
    return b;
  }

 private:
  std::string name_;
  std::ifstream in_;
  uint64_t sectors_ = 0;
};

struct DiscEntry {
  uint32_t lsn = 0, size = 0;
  uint8_t file_number = 0;
};

// A file of the root directory, through the disc label's path table, as the player finds it.
DiscEntry find_file(Image& image, const std::string& name) {
  const std::vector<uint8_t> label = image.sector(16);
  if (std::memcmp(&label[kUserData + 1], "CD-I ", 5) != 0) fail("not a CD-i disc image");
  const uint32_t root = be32(&image.sector(be32(&label[kUserData + 148]))[kUserData + 2]);
  const uint32_t root_size = be32(&image.sector(root)[kUserData + 14]);
  for (uint32_t i = 0; i < (root_size + 2047) / 2048; ++i) {
    const std::vector<uint8_t> dir = image.sector(root + i);
    const uint8_t* data = &dir[kUserData];
    for (size_t off = 0; off < 2048 && data[off] != 0;) {
      const size_t len = data[off];
      const uint8_t* rec = data + off;
      off += len;
      if (off > 2048 || len < 33 || size_t(33 + rec[32]) > len) break;
      const size_t n = rec[32];
      if (std::string(reinterpret_cast<const char*>(rec + 33), n) != name) continue;
      const size_t system_use = 33 + n + ((n & 1) == 0 ? 1 : 0);
      DiscEntry e;
      e.lsn = be32(rec + 6);
      e.size = be32(rec + 14);
      e.file_number = system_use + 9 <= len ? rec[system_use + 8] : 0;
      return e;
    }
  }
  fail("no file '" + name + "' in the disc's root directory");
}

// The play's record: from file sector `first`, each sector of the file's number on `chan`,
// until the first of them that ends the record (or the file); its audio sectors streamed.
Frames played_record(Image& image, const DiscEntry& file, uint32_t first, int chan, int& count) {
  Stream st;
  count = 0;
  const uint32_t end = (file.size + 2047) / 2048;
  for (uint32_t i = first; i < end; ++i) {
    const std::vector<uint8_t> s = image.sector(uint64_t(file.lsn) + i);
    if (s[16] != file.file_number || (s[17] & 0x1F) != chan) continue;
    if ((s[18] & 0x24) == 0x24) {
      st.sector(s.data());
      ++count;
    }
    if (s[18] & 0x81) break;  // end of record, end of file
  }
  return st.out;
}

// The heard frame of a streamed frame at attenuation level `level` (dB) on all four paths:
// both channels to both outputs, as the mixer makes it (truncated toward zero).
int32_t heard_at(const Frame& f, int level) {
  const double g = std::pow(10.0, -level / 20.0);
  const double v = f.left * g + f.right * g;
  return std::clamp(int32_t(int64_t(v)), -32768, 32767);
}

int check_play(const Frames& wav, const std::string& disc, const std::string& file_name, uint32_t first, int chan,
               double from, double until) {
  Image image(disc);
  const DiscEntry file = find_file(image, file_name);
  int count = 0;
  const Frames piece = played_record(image, file, first, chan, count);
  if (!count) fail(file_name + ": no audio sectors on channel " + std::to_string(chan) + " from sector " +
                   std::to_string(first));
  std::printf("play: %d audio sectors of %s from sector %u on channel %d, %zu frames (%.3f s)\n", count,
              file_name.c_str(), first, chan, piece.size(), double(piece.size()) / 44100);

  constexpr int kLevels = 128;      // the device's levels below its mute
  constexpr size_t kAudible = 64;   // frames of sound that settle a level
  constexpr size_t kResync = 256;   // frames of sound that the stream must follow a run with
  auto fits = [&](size_t w, size_t e, int level) {
    const int32_t v = heard_at(piece[e], level);
    return std::abs(wav[w].left - v) <= 1 && std::abs(wav[w].right - v) <= 1;
  };
  // True when the dump from `w` follows the stream from `e` at `level` over `sound` frames
  // of sound; at the end of the stream or the dump, over some sound at least (silence
  // follows any stream at a level low enough).
  auto follows = [&](size_t w, size_t e, int level, size_t sound) {
    size_t heard = 0;
    for (; e < piece.size() && w < wav.size() && heard < sound; ++w, ++e) {
      if (!fits(w, e, level)) return false;
      heard += std::abs(heard_at(piece[e], level)) > 1;
    }
    return heard > 0;
  };
  auto level_at = [&](size_t w, size_t e) {
    for (int level = 0; level < kLevels; ++level)
      if (follows(w, e, level, kAudible)) return level;
    return -1;
  };

  // Placed at the first sound at or after FROM: the play's first sound, heard at some level.
  const size_t search = size_t(from * 44100);
  const size_t found = first_sound(wav, search);
  if (found == wav.size()) fail("play: no sound in the dump from " + std::to_string(from) + " s");
  size_t lead = 0;
  while (lead < piece.size() && std::abs(heard_at(piece[lead], 0)) <= 1) ++lead;
  if (lead == piece.size()) fail("play: the record is silent");
  if (found < search + lead) fail("play: the sound at dump frame " + std::to_string(found) + " comes too early");
  size_t w = found - lead, e = 0;
  int level = level_at(w, e);
  if (level < 0)
    fail("play: the sound at dump frame " + std::to_string(found) + " (" + std::to_string(double(found) / 44100) +
         " s) is not the record's start at any level");
  std::printf("play: heard from dump frame %zu (%.3f s) at level %d\n", w, double(w) / 44100, level);

  size_t holes = 0, inserted = 0, last_sound = w;
  int changes = 0;
  const char* ended = "the record's end";
  while (e < piece.size()) {
    if (w >= wav.size()) {
      ended = "the dump's end";
      break;
    }
    if (fits(w, e, level)) {
      if (!silent(wav[w])) last_sound = w;
      ++w, ++e;
      continue;
    }
    const int changed = level_at(w, e);
    if (changed >= 0) {
      level = changed;
      ++changes;
      continue;
    }
    // Silence where the stream sounds: inserted when the stream goes on behind it, where it
    // left off, at the same level.
    size_t length = 0;
    for (size_t l = 1; w + l < wav.size() && silent(wav[w + l - 1]); ++l)
      if (follows(w + l, e, level, kResync)) {
        length = l;
        break;
      }
    if (!length) {
      ended = silent(wav[w]) ? "silence" : "sound that is not the record's";
      break;
    }
    std::printf("play: %zu silent frames inserted at dump frame %zu (%.3f s), before stream frame %zu\n", length, w,
                double(w) / 44100, e);
    ++holes;
    inserted += length;
    w += length;
  }
  const double heard_to = double(last_sound + 1) / 44100;
  std::printf("play: heard to dump frame %zu (%.3f s), %zu of the record's %zu frames, %d level changes; then %s\n",
              last_sound + 1, heard_to, e, piece.size(), changes, ended);
  if (holes)
    fail("play: " + std::to_string(holes) + " runs of silence inserted inside the play, " + std::to_string(inserted) +
         " frames in all");
  if (heard_to < until)
    fail("play: the record is heard only to " + std::to_string(heard_to) + " s, not to " + std::to_string(until) +
         " s");
  return 0;
}

// ---- the game's chain of sound maps ------------------------------------------------------------

constexpr size_t kSectorBytes = 2304;  // 18 sound groups, one map

// The game's merge of an effect's sector into a map's: the destination's left-channel
// parameters with the source's right-channel ones (bytes 1 and 3 of each parameter long), and
// the sample bytes ORed.
std::vector<uint8_t> merged(const std::vector<uint8_t>& dst, const std::vector<uint8_t>& src) {
  std::vector<uint8_t> out = dst;
  for (size_t g = 0; g < 18; ++g)
    for (size_t i = 0; i < 128; ++i) {
      const size_t at = 128 * g + i;
      if (i >= 16)
        out[at] = uint8_t(dst[at] | src[at]);
      else if (i & 1)
        out[at] = src[at];
    }
  return out;
}

struct AudioSector {
  std::vector<uint8_t> bytes;  // the 2,304 sound bytes
  bool record_end;             // the sector ends its record
};

// The audio sectors of a file number on channels chan_lo to chan_hi, in disc order; with
// `distinct`, each distinct sector once. The image is read a sector at a time: the game's is
// far larger than the sectors it holds.
std::vector<AudioSector> audio_sectors(Image& image, int fnum, int chan_lo, int chan_hi, bool distinct) {
  std::vector<AudioSector> out;
  for (uint64_t lsn = 0; lsn < image.sectors(); ++lsn) {
    const std::vector<uint8_t> sector = image.sector(lsn);
    const uint8_t* s = sector.data();
    const int chan = s[17] & 0x1F;
    if (s[16] != fnum || chan < chan_lo || chan > chan_hi || (s[18] & 0x24) != 0x24) continue;
    AudioSector a{std::vector<uint8_t>(s + kUserData, s + kUserData + kSectorBytes), (s[18] & 0x01) != 0};
    if (distinct && std::any_of(out.begin(), out.end(), [&](const AudioSector& o) { return o.bytes == a.bytes; }))
      continue;
    out.push_back(std::move(a));
  }
  return out;
}

// The music's tracks: the music sectors in disc order, each track ended by the sector that
// ends its record (or by the last sector). Sector i is sector `index[i]` of track `track[i]`,
// which starts at sector `first[i]`.
struct Tracks {
  std::vector<size_t> track, index, first;
  size_t count = 0;
  bool last_of_track(size_t i) const { return i + 1 == track.size() || track[i + 1] != track[i]; }
  // Sectors i to j of one track: "5", "1-39", "1-39 of track 2" (where there are more).
  std::string label(size_t i, size_t j) const {
    return std::to_string(index[i]) + (j > i ? "-" + std::to_string(index[j]) : "") +
           (count > 1 ? " of track " + std::to_string(track[i]) : "");
  }
  std::string name(size_t i) const { return "sector " + label(i, i); }
};
Tracks tracks_of(const std::vector<AudioSector>& music) {
  Tracks t;
  size_t start = 0;
  for (size_t i = 0; i < music.size(); ++i) {
    if (i > 0 && music[i - 1].record_end) start = i, ++t.count;
    t.track.push_back(t.count);
    t.index.push_back(i - start);
    t.first.push_back(start);
  }
  t.count += !music.empty();
  return t;
}

struct Candidate {
  std::vector<uint8_t> bytes;
  size_t base;  // the music sector it holds (its place in disc order), or kSilence
  bool effect;  // an effect's sector merged in
};
constexpr size_t kSilence = SIZE_MAX;

// The number of leading frames of `piece` that the dump holds from `at` (within 1).
size_t agreeing(const Frames& wav, size_t at, const Frames& piece) {
  size_t i = 0;
  while (i < piece.size() && at + i < wav.size() && close_to(wav[at + i], piece[i])) ++i;
  return i;
}

// A map as the game's attenuation 0 sends it: both channels to both outputs at full level.
Frames heard(const std::vector<uint8_t>& bytes, Decoder& dec) {
  Frames f = sound_map(bytes.data(), 18, 0x05, dec, false);
  for (Frame& x : f) x.left = x.right = std::clamp(x.left + x.right, -32768, 32767);
  return f;
}

// The order can only be followed where every music sector, heard from rest, sounds unlike
// silence and unlike every other one by more than a frame may differ, in at least a quarter of
// its frames: a few frames apart would let a sector pass for another where the sound around it
// hides them.
void expect_apart(const std::vector<AudioSector>& music, const Tracks& tracks) {
  constexpr size_t kApartShare = 4;  // one frame in four
  std::vector<Frames> f;
  for (const AudioSector& m : music) {
    Decoder rest;
    f.push_back(heard(m.bytes, rest));
  }
  const Frames quiet(f.empty() ? 0 : f[0].size(), Frame{0, 0});
  // The frames in which a and b differ by more than a frame may.
  auto differing = [](const Frames& a, const Frames& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += !close_to(a[i], b[i]);
    return n;
  };
  auto too_few = [](size_t n, const Frames& a) {
    return std::to_string(n) + " of " + std::to_string(a.size()) + " frames, fewer than one in " +
           std::to_string(kApartShare);
  };
  for (size_t i = 0; i < f.size(); ++i) {
    const size_t sounding = differing(f[i], quiet);
    if (sounding * kApartShare < f[i].size())
      fail("chain: music " + tracks.name(i) + " cannot be told from silence: it sounds in only " +
           too_few(sounding, f[i]));
    for (size_t j = 0; j < i; ++j) {
      const size_t n = differing(f[i], f[j]);
      if (n * kApartShare < f[i].size())
        fail("chain: music " + tracks.name(j) + " and " + tracks.name(i) +
             " cannot be told apart: they differ in only " + too_few(n, f[i]));
    }
  }
}

void print_spans(const char* what, const std::vector<double>& starts, double length) {
  std::printf("%s:", what);
  for (size_t i = 0; i < starts.size();) {
    size_t j = i;
    while (j + 1 < starts.size() && starts[j + 1] - starts[j] < 1.5 * length) ++j;
    std::printf(" %.3f-%.3f s", starts[i], starts[j] + length);
    i = j + 1;
  }
  std::printf("%s\n", starts.empty() ? " none" : "");
}

// The music sectors heard, in runs of sectors that follow each other on their track.
void print_order(const std::vector<size_t>& heard_sectors, const Tracks& tracks) {
  std::printf("music sectors:");
  for (size_t i = 0; i < heard_sectors.size();) {
    size_t j = i;
    while (j + 1 < heard_sectors.size() && heard_sectors[j + 1] == heard_sectors[j] + 1) ++j;
    std::printf("%s %s", i ? "," : "", tracks.label(heard_sectors[i], heard_sectors[j]).c_str());
    i = j + 1;
  }
  std::printf("%s\n", heard_sectors.empty() ? " none" : "");
}

int check_chain(const Frames& wav, const std::string& disc, double from, int music_fnum, int music_chan,
                int effect_fnum) {
  Image image(disc);
  const auto music = audio_sectors(image, music_fnum, music_chan, music_chan, false);
  const auto effects = audio_sectors(image, effect_fnum, 0, 5, true);
  if (music.empty()) fail(disc + ": no music sectors of that file number and channel");
  const Tracks tracks = tracks_of(music);
  expect_apart(music, tracks);
  // Each base (the music sectors in disc order, then silence) alone and with each effect
  // sector merged in.
  std::vector<Candidate> cands;
  for (size_t b = 0; b <= music.size(); ++b) {
    const bool is_music = b < music.size();
    const std::vector<uint8_t> base = is_music ? music[b].bytes : std::vector<uint8_t>(kSectorBytes, 0);
    cands.push_back({base, is_music ? b : kSilence, false});
    for (const auto& e : effects) cands.push_back({merged(base, e.bytes), is_music ? b : kSilence, true});
  }
  std::printf("%zu music sectors in %zu track%s, %zu effect sectors: %zu kinds of map\n", music.size(), tracks.count,
              tracks.count == 1 ? "" : "s", effects.size(), cands.size());

  // The first map that sounds follows the silent one the chain starts with, so its decoder
  // starts from rest.
  const size_t search = size_t(from * 44100);
  const size_t found = first_sound(wav, search);
  if (found == wav.size()) fail("chain: no sound in the dump from " + std::to_string(from) + " s");
  Decoder dec;
  size_t at = 0;
  bool started = false;
  for (const Candidate& c : cands) {
    Decoder rest;
    const Frames f = heard(c.bytes, rest);
    const size_t lead = first_sound(f, 0);
    if (lead == f.size() || found < search + lead) continue;
    if (agreeing(wav, found - lead, f) == std::min(f.size(), wav.size() - (found - lead))) {
      at = found - lead;
      dec = rest;
      started = true;
      break;
    }
  }
  if (!started) fail("chain: the sound at dump frame " + std::to_string(found) + " is no map of the chain from rest");

  const size_t first = at;
  int maps = 0, music_maps = 0, silent_maps = 0;
  std::vector<double> effect_starts, music_starts;
  std::vector<size_t> order;  // the music sectors heard
  bool after_silence = false;
  double length = 0;
  // The maps that may come next: silence, and after music sector k the track's next sector,
  // or its first where the game starts the track again (after a silent map, or at the
  // track's end). Before any music, any music sector.
  auto allowed = [&](const Candidate& c) {
    if (c.base == kSilence || order.empty()) return true;
    const size_t k = order.back();
    if (!tracks.last_of_track(k) && c.base == k + 1) return true;
    return c.base == tracks.first[k] && (after_silence || tracks.last_of_track(k));
  };
  auto expected = [&]() {
    const size_t k = order.back();
    std::string e;
    if (!tracks.last_of_track(k)) e = tracks.name(k + 1);
    if (after_silence || tracks.last_of_track(k)) e += (e.empty() ? "" : " or ") + tracks.name(tracks.first[k]);
    return e;
  };
  // The kind of map that the dump holds at `at` (within 1) over the whole map, or the dump's
  // rest, among the candidates that `pass` takes; cands.size() when none.
  auto fitting = [&](auto pass, Decoder& next, size_t& best_agree) {
    for (size_t k = 0; k < cands.size(); ++k) {
      if (!pass(cands[k])) continue;
      Decoder trial = dec;
      const Frames f = heard(cands[k].bytes, trial);
      const size_t n = agreeing(wav, at, f);
      if (n == std::min(f.size(), wav.size() - at)) {
        next = trial;
        length = double(f.size()) / 44100;
        return k;
      }
      best_agree = std::max(best_agree, n);
    }
    return cands.size();
  };
  while (at < wav.size()) {
    Decoder next;
    size_t best_agree = 0;
    size_t best = fitting(allowed, next, best_agree);
    if (best == cands.size()) {
      const size_t other = fitting([&](const Candidate& c) { return !allowed(c); }, next, best_agree);
      if (other != cands.size())
        fail("chain: after " + std::to_string(maps) + " maps the map at dump frame " + std::to_string(at) + " (" +
             std::to_string(double(at) / 44100) + " s) holds music " + tracks.name(cands[other].base) + "; expected " +
             expected() + " after " + tracks.name(order.back()) + (after_silence ? " and silence" : ""));
      size_t quiet = 0;
      while (at + quiet < wav.size() && silent(wav[at + quiet])) ++quiet;
      fail("chain: after " + std::to_string(maps) + " maps no map follows at dump frame " + std::to_string(at) +
           " (" + std::to_string(double(at) / 44100) + " s): " + std::to_string(quiet) +
           " silent frames there; the closest kind agrees for " + std::to_string(best_agree) + " frames");
    }
    const Candidate& c = cands[best];
    const double t = double(at) / 44100;
    ++maps;
    if (c.base != kSilence) {
      music_starts.push_back(t), ++music_maps;
      order.push_back(c.base);
      after_silence = false;
    } else {
      ++silent_maps;
      after_silence = !order.empty();
    }
    if (c.effect) effect_starts.push_back(t);
    dec = next;
    at += size_t(length * 44100 + 0.5);
  }
  std::printf("chain: %d maps without a gap from dump frame %zu (%.3f s) to the end (%.3f s): %d of music, %d "
              "silent, %zu with an effect\n",
              maps, first, double(first) / 44100, double(wav.size()) / 44100, music_maps, silent_maps,
              effect_starts.size());
  print_spans("music", music_starts, length);
  print_order(order, tracks);
  print_spans("effects", effect_starts, length);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 2 && a[0] == "header") {
    std::printf("%zu frames\n", read_wav(a[1]).size());
    return 0;
  }
  if (a.size() == 3 && a[0] == "maps") return check_maps(read_wav(a[1]), a[2]);
  if (a.size() == 5 && a[0] == "stream")
    return check_stream(read_wav(a[1]), a[2], std::atoi(a[3].c_str()), std::atoi(a[4].c_str()));
  if (a.size() == 4 && a[0] == "params") return check_params(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()));
  if (a.size() == 7 && a[0] == "chain")
    return check_chain(read_wav(a[1]), a[2], std::atof(a[3].c_str()), std::atoi(a[4].c_str()), std::atoi(a[5].c_str()),
                       std::atoi(a[6].c_str()));
  if (a.size() == 8 && a[0] == "play")
    return check_play(read_wav(a[1]), a[2], a[3], uint32_t(std::atol(a[4].c_str())), std::atoi(a[5].c_str()),
                      std::atof(a[6].c_str()), std::atof(a[7].c_str()));
  std::fprintf(stderr,
               "usage: wav_check header WAV | maps WAV MODULE | stream WAV DISC FNUM CHAN | params DISC FNUM CHAN | "
               "chain WAV DISC FROM MUSIC_FNUM MUSIC_CHAN EFFECT_FNUM | play WAV DISC FILE SECTOR CHAN FROM UNTIL\n");
  return 2;
}
