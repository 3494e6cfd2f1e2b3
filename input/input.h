// The three input operations behind the library's exports.
#pragma once

#include <stdint.h>

// Key hold of every press, in milliseconds.
const uint32_t KEY_HOLD_MS = 50;

// Byte offset of the window handle in the host's window record.
const uint32_t RECORD_WINDOW_HANDLE_OFFSET = 52;

// Presses one key (mode 0) or two keys together (mode 1) for KEY_HOLD_MS; returns 0.
int32_t press_keys(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode);

// Performs mouse action 0..9 at an offset from the foreground window; -1 for any other action.
int32_t mouse_action(int32_t action, int32_t offsetX, int32_t offsetY);

// Places the cursor relative to the host's window (mode 0) or absolutely (mode 1).
// Returns 0, or -1 when mode 0 is asked without a record.
int32_t place_cursor(const void* hostWindow, int32_t x, int32_t y, int32_t mode);
