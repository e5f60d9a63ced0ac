// The graphics cursor, defined once at start-up and left hidden: the world map shows and
// moves it later. The video device answers the pointer's set-status calls too, so every call
// goes to the video path.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kPatternSize = 16;
constexpr uint32_t kPatternMode = 0;
constexpr uint32_t kColour = 0x80008080;
constexpr uint32_t kOrigin = 16;  // x 0 in the high word, y 16 in the low word
}  // namespace

// initialize_cursor(): D0 the last call's result.
ROUTINE(initialize_cursor, 0x10293C, 0x1029CC) {
  BEGIN(initialize_cursor)
    COUNT(8);
    push_args({video_path.get(), 0, 0, kPatternSize, kPatternSize, kPatternMode, cursor_shape.address()});
    CALL_ADDR(gc_set_shape_start, 0x102962)
    COUNT(4);
    cpu.a[7] += 28;
    push_long(kColour);
    push_long(video_path.get());
    CALL_ADDR(gc_set_colour_start, 0x102972)
    COUNT(5);
    cpu.a[7] += 8;
    push_args({video_path.get(), 0, 0});
    CALL_ADDR(gc_set_blink_start, 0x102980)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({video_path.get(), 0, 0});
    CALL_ADDR(gc_set_position_start, 0x10298E)
    COUNT(4);
    cpu.a[7] += 12;
    push_long(kOrigin);
    push_long(video_path.get());
    CALL_ADDR(gc_set_origin_start, 0x10299C)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x1029A6)
    COUNT(5);
    cpu.a[7] += 4;
    push_args({video_path.get(), 0, 0});
    CALL_ADDR(pt_fn4_start, 0x1029B4)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({video_path.get(), 0, 0});
    CALL_ADDR(pt_set_position_start, 0x1029C2)
    COUNT(2);
    cpu.a[7] += 12;
    RTS();
  END
}
REGISTER_ROUTINE(initialize_cursor, 0x102962, 0x102972, 0x102980, 0x10298E, 0x10299C, 0x1029A6, 0x1029B4,
                 0x1029C2);
