// The live checks' own windows: a main window whose class asks for double clicks, with an
// edit box, and a small second window to activate before the relative cursor placement.
#pragma once

#include <windows.h>

#include <stdint.h>

struct LiveWindow {
    HWND main;
    HWND edit;
    HWND decoy;
};

// A button message the main window received, at its client point.
struct ButtonMessage {
    uint32_t message;
    POINT point;
};

// Where in the main window's client area clicks land: clear of the edit box.
const int32_t BLANK_X = 260, BLANK_Y = 170;

// Opens the windows, topmost, shown without taking the foreground; false if one could not be made.
bool open_live_window(LiveWindow& window);
void close_live_window(LiveWindow& window);

// The button messages the main window received since the last clear.
uint32_t button_messages(ButtonMessage* messages, uint32_t max);
void clear_button_messages();

// A window's client point in screen coordinates.
POINT screen_point(HWND window, int32_t x, int32_t y);
