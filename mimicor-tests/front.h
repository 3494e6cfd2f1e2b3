// The runner's own window and what it proves before the tests that type or click: that the
// window comes to the front, and that a mouse move of the runner's own reaches its low-level
// hook. Before each such test the window takes the front again, so that the runner may let
// the test's program take it.
#pragma once

#include <windows.h>

#include <string>

// Makes the window, hidden; nullptr when it cannot be made.
HWND open_front_window();

// Shows the window and brings it to the front; "" when it is in front, else why not.
std::string take_front(HWND window);

// Moves the cursor by a pixel and back with mouse_event; "" when the hooks (started) saw
// both moves, else why not.
std::string prove_input();
