// The video driver's state: the display-control tables the game builds, the decoder
// registers the display instructions set, the line buffers and the frame of one field.
#pragma once
#include <cstddef>
#include <cstdint>

using DisplayInstruction = uint32_t;
constexpr DisplayInstruction kFillerInstruction = 0x10000000;  // no effect; fills new tables

constexpr int kFctSlots = 32;  // ids 1-31; slot 0 unused
constexpr int kLctSlots = 64;  // ids 1-63; slot 0 unused
constexpr int kLctColumns = 8;
constexpr int kFrameWidth = 768;
constexpr int kFrameHeight = 240;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;

struct FctEntry {
  int32_t in_use;
  int32_t plane;
  int32_t length;
  DisplayInstruction* instructions;  // length entries, or null
  int32_t lct;                       // attached LCT id, 0 = none
  int32_t start_row;
};

struct LctEntry {
  int32_t in_use;
  int32_t plane;
  int32_t rows;
  int32_t full_resolution;  // 0: the caller's line numbers count two lines per row
  DisplayInstruction* cells;  // rows x 8 entries, or null
};

struct DisplaySelection {
  int32_t fct_a;
  int32_t fct_b;
};

struct LineSignal {
  int32_t signal;
  int32_t countdown;  // -1 = disarmed
  int32_t pid;
};

struct GraphicsCursor {
  int32_t on;
  int32_t resolution;
  int32_t x, y;
  int32_t hotspot_x, hotspot_y;
  int32_t width, height;
  int32_t origin_x, origin_y;
  uint32_t colour;
  int32_t flash;
  uint16_t pattern[32];
};

struct DecoderRegisters {
  uint32_t icm;
  uint32_t tc;
  uint32_t po;
  uint32_t backdrop;
  uint32_t region[8];
};

struct PlaneRegisters {
  uint32_t address;
  uint32_t parameters;
  uint32_t weight;
  uint32_t mosaic_factor;
  uint32_t mosaic_enable;
  uint32_t transparent_colour;
  uint32_t mask_colour;
  uint32_t dyuv_start;
  uint32_t clut_bank;
};

struct LineBuffer {
  int32_t coding;
  uint32_t colours[kFrameWidth];
  uint8_t transparent[kFrameWidth];
};

// Everything the driver calls and the field tick keep, in one record so that snapshots
// can copy the plain part in one go. The table arrays are owned separately.
struct VideoDriverState {
  FctEntry fct[kFctSlots];
  LctEntry lct[kLctSlots];
  DisplaySelection selection;
  LineSignal line_signal;
  uint32_t field_counter;
  uint32_t clut[256];
  DecoderRegisters regs;
  PlaneRegisters plane[2];
  int32_t display_signals;  // signal instructions executed in this field
  GraphicsCursor cursor;
  LineBuffer line[2];
};

extern VideoDriverState video;
// The 768 x 240 frame: red bits 16-23, green 8-15, blue 0-7 (host bytes B, G, R, 0),
// rows top-down. Null until video_init.
extern uint32_t* host_frame;

// Tables and their entries.
int dc_setstat(uint32_t fn);
int gc_setstat(uint32_t fn);
void write_lct_entry(int32_t lct, int32_t row, int32_t column, uint32_t value);
// Drops every table and zeroes the driver state (start of a run, tests).
void reset_video_tables();

// Start-up and the field.
void video_init();
void field_tick();
void exec_display_instruction(int plane, DisplayInstruction instruction);

// Decoding and mixing. A line buffer holds one entry per column (768), or packed, one per
// source pixel (the first 384), where its line shows every source pixel twice.
void decode_plane_line(int plane);  // by columns
void decode_plane_packed(int plane);  // packed where the line shows pairs
bool line_shows_pairs(int plane);   // of the line last decoded
// The same line not decoded: only the plane's display address moves on, exactly as far.
void skip_plane_line(int plane);
void mix_line(int line);         // lines by columns
void mix_packed_line(int line);  // lines as decode_plane_packed leaves them
// The mixer and the DYUV conversion have a baseline build and one for AVX2, the same pictures
// bit for bit; the wider ones run where the processor has it. Tests choose (the wider only
// where available).
bool wide_mixer_available();
void use_wide_mixer(bool wide);
bool wide_builds_chosen();
uint32_t yuv_to_rgb(int y, int u, int v);
void draw_cursor();
