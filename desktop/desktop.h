// The desktop as every program of the project that sends input meets it: the guard that
// lets a batch of input go out only where it must land, the release of what injected input
// left down, the monitors, and the small helpers for points, messages and time. Shared by
// mimicor-check's live checks, the Wine tests, the benchmark and the demo.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "desktop/hooks.h"

// What keeps a batch of input from going out.
enum class Obstacle : uint8_t {
    None,
    UserInput,     // the hooks saw a key or button press that no program sent
    HeldBack,      // the hooks held back an injected press bound for another window
    FrontWindow,   // another window is in front
    CoveredPoint,  // another window lies over the click's point
};

// A window as a report names it, and what its process's token says.
struct WindowName {
    HWND handle;
    std::string text;    // "\"title\" (program.exe, high integrity)", "of class C (program.exe)" or "no window"
    uint32_t integrity;  // its process's integrity level, 0 when it cannot be read
    bool denied;         // its process could not be opened: access denied
};

// Whether a batch of input may go out now, and if not, why.
struct InputGuard {
    Obstacle obstacle;
    std::string reason;  // the sentence that says why nothing went out; "" when it may go
    WindowName window;   // the window in front or over the point, for those obstacles
};

// Whether a batch of input may go out now: the hooks (hooks_start) saw no key or button press
// that no program sent and held back no injected one, the program's own window is in front
// (unless front is false; a moment with no window in front is waited out, for half a second,
// as the front passes between windows), and a click's screen point, when at is given, lies on
// it. With own nullptr, every window of this process is its own. before says what was about
// to go out ("before typing \"e\" of \"TypeOK\""); the reason names it.
InputGuard guard_input(HWND own, bool front, const POINT* at, const char* before);

// Why input stops after the hooks held back an injected press: the press and the window it
// would have reached; "" when they held back none.
std::string held_back_reason();

// Sends the release of every key and button that injected input pressed and did not release,
// as the hooks saw it.
void release_input();

// The exit code of a program that its guard stopped, and the start of the one line it prints
// first, before why; a runner that reads its output shows that reason.
const UINT INPUT_STOPPED_EXIT = 3;
const char* const INPUT_STOPPED_LINE = "stopped: ";

// Names a window: its title (else its class), its program and its process's integrity.
WindowName name_window(HWND window);

// Sends a left click at a screen point, for click_to_front; returns how many of its two
// button events the hooks saw, injected, at that point, or -1 when it sent nothing.
typedef int32_t (*SendClick)(POINT at, void* context);

// How long a window may take to come to the front, and how long it must then stay there: a
// window that takes the front back at once would get the input.
const DWORD FRONT_WAIT_MS = 1000;
const DWORD FRONT_STAYS_MS = 100;

// What click_to_front did.
struct FrontClick {
    InputGuard guard;  // why nothing was clicked; obstacle None when the click went out
    int32_t seen;      // what send returned; -1 when nothing was clicked
    bool front;        // the window came to the front and stayed there
};

// Brings a window to the front by a click on it, which the foreground lock lets any process
// make: the click goes out only where guard_input finds the point at on the window (another
// window may be in front), through send; then waits up to FRONT_WAIT_MS for the window to be
// in front, and FRONT_STAYS_MS more for it to stay. before names the click for the guard.
FrontClick click_to_front(HWND window, POINT at, SendClick send, void* context, const char* before);

// Moves the cursor by a pixel and back with mouse_event, waits up to half a second for the
// hooks (started) to see both moves and puts the cursor back; returns how many they saw.
uint32_t own_moves_seen();

// A key event as text, "VK_SHIFT (0x10) down".
std::string key_text(uint32_t code, bool up);

// A key or button event as text: "VK_F13 (0x7C) down", "button message 0x0201".
std::string event_text(const HookEvent& event);

// A monitor of the desktop.
struct Monitor {
    RECT rect;       // as the calling thread sees it
    uint32_t scale;  // percent; 0 when not available
    bool primary;
};

// Every monitor, the primary first, the others in the system's order. The scales are read
// per-monitor aware for the moment, so that Windows reports the real ones and not what it
// shows a DPI-unaware process.
std::vector<Monitor> monitors();

// Where the hooks report a point given in this thread's screen coordinates: the hooks
// report physical ones, which differ from a DPI-unaware thread's on a scaled monitor.
// (Converted with the DPI of the monitor the virtual screen mostly lies on.)
POINT hook_point(POINT point);

// How many of the events, from the first, are the expected injected button messages (of
// expected) at a point given in this thread's screen coordinates.
uint32_t matching_buttons(const HookEvent* events, uint32_t count, const uint32_t* messages, uint32_t expected,
                          POINT at);

// Processes the calling thread's messages for the given time.
void pump_for(DWORD milliseconds);

// Moves the cursor and lets the move settle (as cursor_settles_at); false if the cursor is not there.
bool move_cursor(int32_t x, int32_t y);

// Whether the cursor is at a point, after it had time to settle: up to half a second, since a
// move can lag behind while other programs hold low-level mouse hooks. got is where it is.
bool cursor_settles_at(POINT want, POINT* got);

// Milliseconds between two QueryPerformanceCounter readings.
double ticks_to_ms(LONGLONG ticks);
