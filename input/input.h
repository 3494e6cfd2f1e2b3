// The three input operations behind the library's exports. The values hosts see
// (hold, modes, actions, results, the record's layout) are those of include/mimicor.h.
#pragma once

#include <stdint.h>

#include "include/mimicor.h"

// Presses firstKey (MIMICOR_FIRST_KEY..MIMICOR_LAST_KEY, else 1) alone, or in mode MIMICOR_TWO_KEYS
// together with secondKey (in that range, else 0), for MIMICOR_KEY_HOLD_MS, and releases the keys in the order they went down.
// Every event carries scanCode (0..1, else 0). Returns MIMICOR_OK.
int32_t press_keys(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode);

// Moves the cursor to the foreground window's outer corner plus the offsets and emits the
// action's button events there, with no wait. Returns MIMICOR_OK, or MIMICOR_REFUSED, with
// no platform call at all, for an action outside MIMICOR_FIRST_ACTION..MIMICOR_LAST_ACTION.
int32_t mouse_action(int32_t action, int32_t offsetX, int32_t offsetY);

// In mode MIMICOR_ABSOLUTE places the cursor at (x, y). In any other mode activates the window
// whose handle the host's record holds at MIMICOR_RECORD_HANDLE_OFFSET and places the cursor at
// its outer corner plus (x + MIMICOR_HOST_ORIGIN_X, y + MIMICOR_HOST_ORIGIN_Y). The record is never written. Returns MIMICOR_OK, or
// MIMICOR_REFUSED, with no platform call, when a relative placement is asked without a record.
int32_t place_cursor(const void* hostWindow, int32_t x, int32_t y, int32_t mode);
