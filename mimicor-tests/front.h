// The runner's own window and what it proves before the tests that type or click: that the
// window comes to the front, and that a mouse move of the runner's own reaches its low-level
// hook. Before each such test the window takes the front again, so that the runner may let
// the test's program take it. Where the foreground lock refuses SetForegroundWindow, a click
// on the window, topmost, brings it there, as a click of mimicor-check's own does.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

#include "checks/report.h"

// How the runner's window came to the front, or that it did not.
enum class FrontBy : uint8_t { SetForegroundWindow, Click, Refused };

// What take_front did.
struct Front {
    FrontBy by;
    std::string why;  // "" when the window is in front, else why not
};

// How a FrontBy is named in a result: "SetForegroundWindow", "click" or "refused".
const char* front_by_name(FrontBy by);

// Makes the window, hidden and topmost; nullptr when it cannot be made.
HWND open_front_window();

// Shows the window and brings it to the front: by SetForegroundWindow, else by a click on it.
Front take_front(HWND window);

// Moves the cursor by a pixel and back with mouse_event; "" when the hooks (started) saw
// both moves, else why not.
std::string prove_input();

// Adds to the machine's report what decides whether the front can be had: the foreground
// lock's timeout, and the window in front as the run starts.
void check_front_start(Report& report);
