// Reads a message box that another program shows, for the window check under wine
// (scripts/checks/wine_window), built there with the mingw compiler:
//   box_reader.exe TITLE SECONDS
// waits up to SECONDS for a dialog window titled TITLE, writes the text of its message to
// standard output as it stands, and presses its OK button. Status 0 when a box was read, 1
// when none came.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The dialog class of message boxes.
constexpr const char* kDialogClass = "#32770";
// The message's static control in a message box.
constexpr int kMessageId = 0xFFFF;

// A control's text, asked by message: the control belongs to another process.
std::string text_of(HWND control) {
  const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::string text(size_t(length) + 1, '\0');
  const LRESULT got = SendMessageA(control, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
  text.resize(got > 0 ? size_t(got) : 0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: box_reader TITLE SECONDS\n");
    return 2;
  }
  const int tenths = std::atoi(argv[2]) * 10;
  HWND box = nullptr;
  for (int i = 0; i < tenths && !box; ++i) {
    box = FindWindowA(kDialogClass, argv[1]);
    if (!box) Sleep(100);
  }
  if (!box) {
    std::fprintf(stderr, "no box titled '%s' within %s s\n", argv[1], argv[2]);
    return 1;
  }
  HWND message = GetDlgItem(box, kMessageId);
  if (!message) {
    std::fprintf(stderr, "the box titled '%s' has no message control\n", argv[1]);
    return 1;
  }
  const std::string text = text_of(message);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return 0;
}
