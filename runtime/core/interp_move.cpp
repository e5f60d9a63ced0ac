// MOVE, MOVEA and MOVEQ (groups 1-3 and 7): the most frequent instructions, one handler per
// size, source mode and destination mode.
#include "runtime/core/interp_internal.h"

namespace interp_detail {
namespace {

template <int DM>
struct MoveTo {
  template <int S, int SM>
  struct Op {
    [[gnu::flatten]] static void run(uint32_t op) {
      // The source is read (with its extension words) before the destination is decoded.
      const uint32_t v = ea_read<S, SM>(op & 7);
      const uint32_t dr = (op >> 9) & 7;
      if constexpr (DM == AN) {
        cpu.a[dr] = S == 2 ? sext16(v) : v;  // MOVEA leaves the flags alone
      } else {
        ea_write<S, DM>(dr, v);
        flags_logic<S>(v);
      }
    }
  };
};

template <int DM>
Handler move_handler(int bytes, int sm) {
  return by_mode<MoveTo<DM>::template Op>(bytes, sm);
}

void moveq(uint32_t op) {
  const uint32_t v = sext8(op);
  cpu.d[(op >> 9) & 7] = v;
  flags_logic<4>(v);
}

}  // namespace

Handler decode_move(uint32_t op) {
  if ((op >> 12) == 7) return (op & 0x100) ? nullptr : moveq;
  const int size_field = int(op >> 12);  // 1 byte, 3 word, 2 long
  const int bytes = size_field == 1 ? 1 : size_field == 3 ? 2 : 4;
  const int sm = mode_of((op >> 3) & 7, op & 7);
  const int dm = mode_of((op >> 6) & 7, (op >> 9) & 7);
  if (sm < 0 || dm < 0 || !is_alterable(dm)) return nullptr;
  if (bytes == 1 && (sm == AN || dm == AN)) return nullptr;
  switch (dm) {
    case DN: return move_handler<DN>(bytes, sm);
    case AN: return move_handler<AN>(bytes, sm);
    case IND: return move_handler<IND>(bytes, sm);
    case POST: return move_handler<POST>(bytes, sm);
    case PRE: return move_handler<PRE>(bytes, sm);
    case D16: return move_handler<D16>(bytes, sm);
    case IDX: return move_handler<IDX>(bytes, sm);
    case ABSW: return move_handler<ABSW>(bytes, sm);
    default: return move_handler<ABSL>(bytes, sm);
  }
}

}  // namespace interp_detail
