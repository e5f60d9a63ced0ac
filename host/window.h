// The game window: created at start-up, never destroyed by the program.
#pragma once

// Reads the clock's start, asks for 1 ms timer resolution and, unless headless, registers
// the window class, reads "settings.ini", creates the window and starts the presenter.
// 0, or -1 when there is no window (Linux has none; the run goes on without a picture). On
// Windows a window that cannot be made ends the run with a fatal report.
int window_init();
// Enters or leaves fullscreen, then writes "settings.ini".
void toggle_fullscreen();
