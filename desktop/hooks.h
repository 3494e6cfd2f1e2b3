// Watching the real input stream from outside the DLL: low-level keyboard and mouse
// hooks on a thread of their own, and what they saw. Shared by mimicor-check's live
// checks and the Wine tests; desktop/desktop.h acts on it.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "desktop/hook_keys.h"

// One event as the low-level hooks saw it.
struct HookEvent {
    bool key;         // a keyboard event, else a mouse event
    uint32_t message; // WM_KEYDOWN, WM_LBUTTONUP, ...
    uint32_t code;    // virtual-key code
    uint32_t scan;    // scan code
    uint32_t flags;   // LLKHF_* or LLMHF_*
    POINT point;      // cursor position of a mouse event
    LONGLONG ticks;   // QueryPerformanceCounter when the hook saw it
};

// Starts a thread with low-level keyboard and mouse hooks that pumps messages until
// hooks_stop; false when the hooks could not be set (the thread has ended then).
bool hooks_start();
void hooks_stop();

// Copies up to max of the events seen since the last clear, without mouse moves; returns how many.
uint32_t hooks_events(HookEvent* events, uint32_t max);
void hooks_clear();

// The injected mouse moves seen since the last clear.
uint32_t hooks_injected_moves();

// Whether a key or button press that no program sent (not injected: a hand on the keyboard
// or mouse) was seen since the hooks started; copies the first into event. Moves and
// releases do not count.
bool hooks_user_input(HookEvent* event);

// What injected input holds down now: keys by the code the hooks report, and the left,
// right and middle buttons.
void hooks_held(bool keys[256], bool buttons[3]);
