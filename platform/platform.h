// The operating-system services the input code drives, as plain functions.
// platform/windows.cpp binds them to user32 and kernel32; tests bind them to a recorder.
#pragma once

#include <stdint.h>

// Outer bounds of a window in screen coordinates, laid out like the system's RECT.
struct WindowRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Flags of a key event.
enum KeyFlags : uint32_t {
    KEY_DOWN = 0x0000,
    KEY_UP = 0x0002,
};

// Flags of a button event: exactly one per event, and never a movement.
enum ButtonFlags : uint32_t {
    LEFT_DOWN = 0x0002,
    LEFT_UP = 0x0004,
    RIGHT_DOWN = 0x0008,
    RIGHT_UP = 0x0010,
    MIDDLE_DOWN = 0x0020,
    MIDDLE_UP = 0x0040,
};

// Puts one key event into the input stream.
void platform_key_event(uint8_t key, uint8_t scanCode, uint32_t flags);

// Puts one button event into the input stream at the cursor; dx and dy repeat the point.
void platform_mouse_event(uint32_t flags, int32_t dx, int32_t dy);

// Moves the cursor to a screen point.
void platform_set_cursor(int32_t x, int32_t y);

// Returns the window the user currently works in, 0 when there is none.
uint32_t platform_foreground_window();

// Fills rect with the window's outer bounds; leaves it untouched when the query fails.
void platform_window_rect(uint32_t window, WindowRect* rect);

// Makes one of the calling thread's windows the active one.
void platform_activate_window(uint32_t window);

// Pauses the calling thread.
void platform_sleep(uint32_t milliseconds);
