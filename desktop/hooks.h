// Watching the real input stream from outside the DLL: low-level keyboard and mouse
// hooks on a thread of their own, what they saw, and the injected presses they held back
// from other programs' windows. Shared by mimicor-check's live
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
// The hooks judge every injected press as Windows hands it to them: a key press while the
// window in front is not an admitted one, or a button press whose point lies on a window
// that is not, reaches no window (the hook returns nonzero) and is kept for hooks_held_back.
// Admitted are this process's windows and those hooks_admit_window and hooks_admit_job add.
// Releases and presses no program sent go through.
bool hooks_start();
void hooks_stop();

// Copies up to max of the events seen since the last clear, without mouse moves; returns how many.
uint32_t hooks_events(HookEvent* events, uint32_t max);
void hooks_clear();

// The injected mouse moves seen since the last clear.
uint32_t hooks_injected_moves();

// The mouse moves that no program injected, seen since the last clear: a hand on the mouse,
// or under Wine, the X server handing a placement of the cursor back late.
uint32_t hooks_uninjected_moves();

// Whether a key or button press that no program sent (not injected: a hand on the keyboard
// or mouse) was seen since the hooks started; copies the first into event. Moves and
// releases do not count.
bool hooks_user_input(HookEvent* event);

// What injected input holds down now: keys by the code the hooks report, and the left,
// right and middle buttons.
void hooks_held(bool keys[256], bool buttons[3]);

// Makes the hooks only watch, from their start on: they hold no press back. For a program that
// sends no input of its own but watches others that do (the kit's guard and driver).
void hooks_watch_only();

// Admits another program's window as the one this program types and clicks into (a demo's
// Notepad): presses that land on it go through. nullptr admits none.
void hooks_admit_window(HWND window);

// Admits the windows of every process in a job (a runner's programs); nullptr admits none.
void hooks_admit_job(HANDLE job);

// Whether the hooks held back an injected press since they started; copies the first and
// the window it would have reached (the one in front for a key, nullptr when none was).
bool hooks_held_back(HookEvent* event, HWND* window);
