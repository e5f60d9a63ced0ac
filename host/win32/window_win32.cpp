// The game window, its window procedure, fullscreen and showing frames (GPU or GDI).
#include <windows.h>

#include <string>

#include "host/build_identity.h"
#include "host/display_settings.h"
#include "host/hotkeys.h"
#include "host/key_handling.h"
#include "host/platform.h"
#include "host/presentation.h"
#include "host/shell_port.h"
#include "host/win32/d3d11_presenter.h"
#include "host/win32/stop_win32.h"
#include "host/window.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {
HWND window;
WINDOWPLACEMENT saved_placement;  // its length field is set before each use
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KILLFOCUS:
      release_all_keys();
      return 0;
    case WM_CLOSE:
      quit_request = 1;  // the window stays; the next input poll ends the program
      return 0;
    case WM_ENDSESSION:
      // The process may be ended as soon as this returns: the run ends here, its files done. A
      // query alone (WM_QUERYENDSESSION, answered by the default) can still be called off.
      if (wparam) {
        note_session_end();
        stop_program(platform_stop_request());
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return 1;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      handle_key_down(int(wparam), (GetKeyState(VK_MENU) & 0x8000) != 0);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      handle_key_up(int(wparam));
      return 0;
    case WM_SYSCHAR:
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void present_gdi(const uint32_t* pixels, int width, int height) {
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client = {};
  GetClientRect(window, &client);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc, COLORONCOLOR);
  const GdiBox b = gdi_box(cw, ch);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (b.top > 0) {
    RECT r1 = {0, 0, cw, b.top}, r2 = {0, b.top + b.height, cw, ch};
    FillRect(dc, &r1, black);
    FillRect(dc, &r2, black);
  }
  if (b.left > 0) {
    RECT r1 = {0, 0, b.left, ch}, r2 = {b.left + b.width, 0, cw, ch};
    FillRect(dc, &r1, black);
    FillRect(dc, &r2, black);
  }
  StretchDIBits(dc, b.left, b.top, b.width, b.height, 0, 0, width, height, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(window, dc);
}

// The system's text for an error GetLastError gave, without its line end.
std::string system_message(DWORD error) {
  if (error == 0) return "the system gave no reason";
  char* text = nullptr;
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n && text ? std::string(text, n) : "";
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  if (message.empty()) message = "system error " + std::to_string(error);
  return message;
}

// Test hook for the wine window check (scripts/checks/wine_window), not a user option:
// VSK_TEST_WINDOW_FAIL set (to anything) has the window made of a class that was never
// registered, so that the system refuses it and its end can be seen where windows can be made.
const char* window_class() {
  return GetEnvironmentVariableA("VSK_TEST_WINDOW_FAIL", nullptr, 0) > 0 ? "Ostravel-unregistered" : "Ostravel";
}
}  // namespace

bool platform_window_exists() { return window != nullptr; }
void platform_set_window_title(const char* title) {
  if (window) SetWindowTextA(window, title);
}

void platform_pump_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void platform_show_frame(const uint32_t* pixels, int width, int height) {
  if (display_settings.gpu_active) {
    if (present_d3d11(pixels, width, height, display_settings.filter, display_settings.aspect_mode) == 0) return;
    log_line(1, "GPU present failed; falling back to GDI");
    display_settings.gpu_active = 0;
    update_window_title();
  }
  present_gdi(pixels, width, height);
}

int window_init() {
  start_clock();
  if (run_options.headless) return 0;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "Ostravel";
  RegisterClassA(&wc);
  SetProcessDPIAware();

  load_settings();

  int cw, ch;
  initial_client_size(GetSystemMetrics(SM_CYSCREEN), &cw, &ch);
  RECT r = {0, 0, cw, ch};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  window = CreateWindowExA(0, window_class(), build_identity->creation_title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           instance, nullptr);
  // A game that can be neither seen nor quit is no run.
  if (!window) fatal_error("cannot create the game window: %s", system_message(GetLastError()).c_str());

  if (display_settings.gpu_allowed && init_d3d11(window) == 0) display_settings.gpu_active = 1;
  if (display_settings.fullscreen_requested) toggle_fullscreen();
  update_window_title();
  return 0;
}

void toggle_fullscreen() {
  if (!window) return;
  if (!display_settings.fullscreen_now) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    saved_placement.length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(window, &saved_placement) ||
        !GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi))
      return;  // nothing changes; still windowed
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) & ~LONG(kFrameStyle));
    SetWindowPos(window, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                 mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    ShowCursor(FALSE);
  } else {
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | LONG(kFrameStyle));
    SetWindowPlacement(window, &saved_placement);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    ShowCursor(TRUE);
  }
  display_settings.fullscreen_now = !display_settings.fullscreen_now;
  save_settings();
}
