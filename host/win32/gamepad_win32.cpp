// The gamepad through XInput, loaded by name at the first poll.
#include <windows.h>
#include <xinput.h>

#include "host/platform.h"

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
bool load_tried;
GetStateFn get_state;

void load() {
  load_tried = true;
  for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"}) {
    // From the system folder only, as the presenter loads its compiler.
    HMODULE m = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m) continue;
    get_state = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(m, "XInputGetState")));
    if (get_state) return;
  }
}
}  // namespace

bool platform_read_gamepad(GamepadReading* out) {
  if (!load_tried) load();
  if (!get_state) return false;
  for (DWORD pad = 0; pad < 4; ++pad) {
    XINPUT_STATE s = {};
    if (get_state(pad, &s) != ERROR_SUCCESS) continue;
    out->thumb_lx = s.Gamepad.sThumbLX;
    out->thumb_ly = s.Gamepad.sThumbLY;
    out->buttons = s.Gamepad.wButtons;
    return true;
  }
  return false;
}
