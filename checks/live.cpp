// The live checks. Every call into the DLL goes through the calling-convention probe,
// so a DLL that breaks the convention cannot corrupt this program's stack, and every
// batch of input goes out only after guard_input (desktop/desktop.h) has found the
// desktop as it must be.
#include "checks/live.h"

#include <mmsystem.h>
#include <string.h>

#include <iterator>

#include "text/console.h"
#include "desktop/desktop.h"
#include "text/format.h"
#include "desktop/hooks.h"
#include "checks/live_window.h"
#include "checks/probe.h"
#include "desktop/system.h"
#include "text/utf16.h"
#include "include/mimicor.h"

// The word typed into the edit box: capitals are Shift combinations.
static const char* const TYPED_WORD = "TypeOK";

// Presses per hold measurement, and the key pressed: End does nothing in an edit box
// whose caret is at the end, and unlike Shift never brings up Sticky Keys.
static const uint32_t HOLD_PRESSES = 10;
static const int32_t HOLD_KEY = VK_END;

// Why a check the run did not reach is skipped.
static const char* const STOPPED_BEFORE = "not run: the live checks stopped before it (see stopped)";

// What the desktop was before the live checks, to be put back after them.
struct Scene {
    POINT cursor;
    HWND foreground;
};

struct Live;

// A live check: its name, and the step that runs it and records its verdict under that name.
struct LiveCheck {
    const char* name;
    void (*run)(Live& live);
};

struct Live {
    const Exports& dll;
    Report& report;
    Observations& seen;
    LiveWindow window;
    Scene before;
    bool stopped;  // a reason to stop was found; nothing more is sent
    const LiveCheck* check;  // the check running
    bool concluded;          // whether it has recorded its verdict
};

// The run in progress, for stop_live and abandon_live; a stop asked from another thread;
// and the event set once the run has put the desktop back.
static Live* running = nullptr;
static volatile LONG stop_asked = 0;
static HANDLE run_ended = nullptr;

// Calls an export with four arguments, the first whole, and returns its result.
static int32_t call(void* function, uintptr_t a, int32_t b, int32_t c, int32_t d)
{
    return probe_export(function, a, b, c, d).result;
}

// A pointer as the first argument of _mspos@16 takes it.
static uintptr_t pointer_argument(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// The offset of a screen point from a window's outer corner, as _mevent@16 takes it
// (from (0, 0) when there is no window), wrapping as the DLL's sums do.
static POINT offset_from(HWND window, POINT point)
{
    RECT outer = {0, 0, 0, 0};
    if (window != nullptr)
        GetWindowRect(window, &outer);
    return {static_cast<LONG>(static_cast<uint32_t>(point.x) - static_cast<uint32_t>(outer.left)),
            static_cast<LONG>(static_cast<uint32_t>(point.y) - static_cast<uint32_t>(outer.top))};
}

// Prints the warning and counts down three seconds; false when asked to stop meanwhile.
static bool countdown()
{
    print("\nmimicor-check --live types and clicks into a window of its own; keep hands off the keyboard and "
          "mouse.\nIt stops when another window comes to the front, when you touch the keyboard or mouse, or on "
          "Ctrl+C.\nStarting in 3...");
    for (const char* step : {" 2...", " 1...", "\n"}) {
        for (int i = 0; i < 10 && stop_asked == 0; ++i)
            Sleep(100);
        print(step);
    }
    return stop_asked == 0;
}

// Pumps messages until the hook saw count events or timeout ms passed, then a little
// longer so that late events show; copies up to max of them and returns how many.
static uint32_t wait_events(uint32_t count, HookEvent* events, uint32_t max, DWORD timeout)
{
    const DWORD start = GetTickCount();
    while (hooks_events(events, max) < count && GetTickCount() - start < timeout)
        pump_for(10);
    pump_for(30);
    return hooks_events(events, max);
}

// Adds the DLL events a check expected, and how many of them the hook saw, to the observations.
static void count_events(Observations& seen, uint32_t expected, uint32_t matched)
{
    seen.dllEventsSent += expected;
    seen.dllEventsSeen += matched;
}

// Notes a window in front as the one that took the input, when it is not the checker's.
static std::string note_window(Live& live, const WindowName& front)
{
    live.seen.frontIntegrity = front.integrity;
    live.seen.frontDenied = front.denied;
    if (front.handle != live.window.main)
        snprintf(live.seen.frontWindow, sizeof live.seen.frontWindow, "%s", front.text.c_str());
    return front.text;
}

// Notes the foreground window as the one that took the input, when it is not the checker's.
static std::string note_front_window(Live& live)
{
    return note_window(live, name_window(GetForegroundWindow()));
}

// Stops the run with a FAIL that says why, once; the checks not yet reported are skipped at the end.
static void stop(Live& live, const std::string& why)
{
    if (live.stopped)
        return;
    live.stopped = true;
    add_check(live.report, ReportSection::Live, "stopped", Verdict::Fail, why + "; the live checks stopped here");
}

// Records the verdict of the check running, under its name.
static void conclude(Live& live, Verdict verdict, const std::string& detail)
{
    add_check(live.report, ReportSection::Live, live.check->name, verdict, detail);
    live.concluded = true;
}

// Whether a batch of input may go out: nothing asked the run to stop and guard_input finds
// no hand on the keyboard or mouse, this window in front (unless front is false) and, for a
// click, the point at on it. Else stops the run, saying so.
static bool may_send(Live& live, const char* before, const POINT* at = nullptr, bool front = true)
{
    if (live.stopped)
        return false;
    if (stop_asked != 0) {
        stop(live, std::string("Ctrl+C, or the console closing, stopped the live checks ") + before +
                       "; nothing more was sent");
        return false;
    }
    const InputGuard guard = guard_input(live.window.main, front, at, before);
    if (guard.obstacle == Obstacle::FrontWindow)
        note_window(live, guard.window);
    if (guard.obstacle != Obstacle::None)
        stop(live, guard.reason);
    return !live.stopped;
}

// Whether the batch just sent went only where it was meant to: else the hooks held back a
// press of it from another window, and the run stops, saying so.
static bool none_held_back(Live& live)
{
    const std::string why = held_back_reason();
    if (!why.empty())
        stop(live, why);
    return !live.stopped;
}

// Whether the run may go on: as may_send for input that no window needs to be in front for.
static bool may_go_on(Live& live, const char* before)
{
    return may_send(live, before, nullptr, false);
}

// A mouse move by the checker itself, there and back, which presses nothing and types into
// nothing: the control that tells blocked input from a silent DLL.
static void check_hook(Live& live)
{
    if (!may_send(live, "before its own mouse move", nullptr, false))
        return;
    const bool seen = own_moves_seen() >= 2;
    live.seen.controlSeen = seen ? Known::Yes : Known::No;
    if (seen)
        conclude(live, Verdict::Ok, "a mouse move that mimicor-check sent itself reached its low-level hooks");
    else
        conclude(live, Verdict::Fail,
                 "a mouse move that mimicor-check sent itself did not reach its own low-level hooks: input is "
                 "blocked (see Diagnosis)");
}

// Whether the hooks held back a press at a click's own point: a window laid over it after the
// guard looked. One held back elsewhere went where the DLL sent it, which the check's verdict
// shows; the run stops at its next step all the same.
static bool held_back_at(POINT at)
{
    HookEvent event;
    HWND window;
    const POINT physical = hook_point(at);
    return hooks_held_back(&event, &window) && !event.key && event.point.x == physical.x &&
           event.point.y == physical.y;
}

// Sends an action of click_at through _mevent@16, without its guard, and counts what the hook
// saw; -1 when the hooks held a press of it back at its point.
static int32_t send_action(Live& live, int32_t action, POINT at, HWND from)
{
    const POINT offset = offset_from(from, at);
    hooks_clear();
    call(live.dll.mevent, action, offset.x, offset.y, 0);
    const uint32_t expected = action == MIMICOR_LEFT_DOUBLE_CLICK ? 4 : 2;
    HookEvent events[8];
    const uint32_t n = wait_events(expected, events, 8, 500);
    pump_for(100);
    if (held_back_at(at) && !none_held_back(live))
        return -1;
    const uint32_t messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    const uint32_t matched = matching_buttons(events, n, messages, expected, at);
    count_events(live.seen, expected, matched);
    return static_cast<int32_t>(matched);
}

// Clicks or double-clicks the left button (action MIMICOR_LEFT_CLICK or MIMICOR_LEFT_DOUBLE_CLICK)
// through _mevent@16 at a screen point, measured from the corner of the window from (the
// screen's corner when null), when may_send allows it (front: this window must be in front),
// and returns how many of the action's button events the hook saw, injected, at that point;
// -1 when nothing was sent or the hooks held a press of it back at that point.
static int32_t click_at(Live& live, int32_t action, POINT at, HWND from, const char* before, bool front = true)
{
    if (!may_send(live, before, &at, front))
        return -1;
    return send_action(live, action, at, from);
}

// A click through _mevent@16 for click_to_front: the checker's own click, one of its checks.
struct DllClick {
    Live* live;
    HWND from;  // the window the click's point is measured from
};

// Sends a DllClick's left click at a screen point; how many of its button events the hook saw there.
static int32_t send_dll_click(POINT at, void* context)
{
    const DllClick& click = *static_cast<const DllClick*>(context);
    return send_action(*click.live, MIMICOR_LEFT_CLICK, at, click.from);
}

// Makes the main window the foreground one by a click through _mevent@16: the one click sent
// while another window may be in front, and only where the point is on this window.
static void check_foreground(Live& live)
{
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    HWND before = GetForegroundWindow();
    const std::string was = name_window(before).text;
    const POINT offset = offset_from(before, at);
    const char* const why = "before the click that brings this window to the front";
    if (!may_go_on(live, why))
        return;
    DllClick dll_click = {&live, before};
    const FrontClick clicked = click_to_front(live.window.main, at, send_dll_click, &dll_click, why);
    if (clicked.guard.obstacle != Obstacle::None)
        stop(live, clicked.guard.reason);
    if (clicked.seen < 0)
        return;
    const int32_t matched = clicked.seen;
    const bool taken = clicked.front;
    live.seen.foregroundTaken = taken && matched == 2 ? Known::Yes : Known::No;
    const std::string from = before != nullptr ? "the corner of the foreground window " + was
                                               : std::string("the screen's corner, there being no foreground window");
    const std::string click = format("a click through _mevent@16 at (%ld, %ld), offset (%ld, %ld) from ", at.x, at.y,
                                     offset.x, offset.y) + from + ",";
    if (taken && matched == 2) {
        conclude(live, Verdict::Ok, click + " made this window the foreground one");
        return;
    }
    conclude(live, Verdict::Fail,
             click + format(" reached the hook as %ld of its 2 button events; the foreground window is now ",
                            static_cast<long>(matched)) + note_front_window(live));
}

// _kevent@16 through the calling-convention probe, with a Shift press.
static void check_calling_kevent(Live& live)
{
    if (!may_send(live, "before pressing Shift through _kevent@16"))
        return;
    hooks_clear();
    const int32_t args[4] = {VK_SHIFT, 0, 0, MIMICOR_ONE_KEY};
    const std::string problem = calling_problem(MIMICOR_KEVENT_NAME, live.dll.kevent, args, MIMICOR_OK);
    HookEvent events[8];
    const uint32_t n = wait_events(2, events, 8, 500);
    if (!none_held_back(live))
        return;
    uint32_t matched = 0;
    for (uint32_t i = 0; i < n && i < 2; ++i)
        matched += events[i].key && hook_key_is(events[i].code, VK_SHIFT) && (events[i].flags & LLKHF_INJECTED) != 0;
    count_events(live.seen, 2, matched);
    if (problem.empty())
        conclude(live, Verdict::Ok,
                 "_kevent@16(VK_SHIFT, 0, 0, 0) returns 0, " CONVENTION_KEPT_ONE);
    else
        conclude(live, Verdict::Fail, problem.substr(2));
}

struct KeyEvent {
    uint32_t code;
    bool up;
};

// Compares the hook's key events with the expected ones; returns how many match from the first, and why not all.
static uint32_t compare_keys(const HookEvent* events, uint32_t count, const KeyEvent* expected, uint32_t total,
                             std::string* why)
{
    uint32_t n = 0;
    for (; n < total && n < count; ++n) {
        const HookEvent& e = events[n];
        const bool up = (e.flags & LLKHF_UP) != 0;
        if (!e.key || !hook_key_is(e.code, expected[n].code) || up != expected[n].up) {
            *why = format("event %u is %s, expected %s", n + 1, e.key ? key_text(e.code, up).c_str() : "a mouse event",
                          key_text(expected[n].code, expected[n].up).c_str());
            return n;
        }
        if ((e.flags & LLKHF_INJECTED) == 0) {
            *why = format("event %u (%s) is not marked injected", n + 1, key_text(e.code, up).c_str());
            return n;
        }
    }
    if (count != total)
        *why = format("the hook saw %u key events, expected %u", count, total);
    return n;
}

// Types the word through _kevent@16, a letter at a time while may_send allows, capitals as
// Shift combinations; fills the key events the hook should see and returns how many, or -1
// when the run stopped before the last letter or the hooks held a press of the word back.
static int32_t type_word(Live& live, KeyEvent* expected)
{
    uint32_t total = 0;
    for (const char* c = TYPED_WORD; *c != 0; ++c) {
        const std::string before = format("before typing \"%c\" of \"%s\"", *c, TYPED_WORD);
        if (!may_send(live, before.c_str(), nullptr) || GetFocus() != live.window.edit) {
            if (!live.stopped)
                stop(live, "the edit box lost the keyboard focus " + before + "; nothing was sent");
            return -1;
        }
        const int32_t letter = *c >= 'a' ? *c - 'a' + 'A' : *c;
        if (*c >= 'A' && *c <= 'Z') {
            call(live.dll.kevent, VK_SHIFT, 0, letter, MIMICOR_TWO_KEYS);
            for (const KeyEvent e : {KeyEvent{VK_SHIFT, false}, KeyEvent{static_cast<uint32_t>(letter), false},
                                     KeyEvent{VK_SHIFT, true}, KeyEvent{static_cast<uint32_t>(letter), true}})
                expected[total++] = e;
        } else {
            call(live.dll.kevent, letter, 0, 0, MIMICOR_ONE_KEY);
            expected[total++] = {static_cast<uint32_t>(letter), false};
            expected[total++] = {static_cast<uint32_t>(letter), true};
        }
    }
    pump_for(50);  // the last letter reaches the hooks
    return none_held_back(live) ? static_cast<int32_t>(total) : -1;
}

// _kevent@16 types the word into the edit box: the hook sees each event, injected, in order.
static void check_keys_seen(Live& live)
{
    SetFocus(live.window.edit);
    SetWindowTextA(live.window.edit, "");
    pump_for(50);
    hooks_clear();
    KeyEvent expected[32];
    const int32_t total = type_word(live, expected);
    if (total < 0)
        return;
    HookEvent events[64];
    const uint32_t n = wait_events(static_cast<uint32_t>(total), events, 64, 1000);
    pump_for(100);
    std::string why;
    const uint32_t matched = compare_keys(events, n, expected, static_cast<uint32_t>(total), &why);
    count_events(live.seen, static_cast<uint32_t>(total), matched);
    if (why.empty())
        conclude(live, Verdict::Ok,
                 format("the hook saw all %ld key events of \"%s\", each injected, with the right codes, in order "
                        "(Shift released before the letter)", static_cast<long>(total), TYPED_WORD));
    else
        conclude(live, Verdict::Fail, "typing \"" + std::string(TYPED_WORD) + "\": " + why);
}

// The edit box reads back the word the check before typed.
static void check_keys_typed(Live& live)
{
    wchar_t text[64] = L"";
    GetWindowTextW(live.window.edit, text, 64);
    const std::string typed_text = utf8(text);
    const bool typed = typed_text == TYPED_WORD;
    live.seen.textTyped = typed ? Known::Yes : Known::No;
    if (typed) {
        conclude(live, Verdict::Ok, "the edit box reads back \"" + typed_text + "\"");
        return;
    }
    conclude(live, Verdict::Fail,
             "the edit box reads \"" + typed_text + "\", not \"" + TYPED_WORD + "\"; the foreground window is " +
                 note_front_window(live) +
                 format("; keyboard layout %08lx",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)))));
}

// Measures HOLD_PRESSES holds of a single key from down to up as the hook sees them, each
// press while may_send allows; returns how many it saw, or -1 when the run stopped (before a
// press, or as the hooks held one back).
static int32_t measure_holds(Live& live, double* holds)
{
    uint32_t got = 0, matched = 0;
    for (uint32_t i = 0; i < HOLD_PRESSES; ++i) {
        if (!may_send(live, "before a press of End"))
            return -1;
        hooks_clear();
        call(live.dll.kevent, HOLD_KEY, 0, 0, MIMICOR_ONE_KEY);
        HookEvent events[8];
        const uint32_t n = wait_events(2, events, 8, 200);
        if (!none_held_back(live))
            return -1;
        const bool pair = n >= 2 && events[0].key && events[1].key && events[0].code == HOLD_KEY &&
                          events[1].code == HOLD_KEY && (events[0].flags & LLKHF_UP) == 0 &&
                          (events[1].flags & LLKHF_UP) != 0 && (events[0].flags & LLKHF_INJECTED) != 0 &&
                          (events[1].flags & LLKHF_INJECTED) != 0;
        if (pair)
            holds[got++] = ticks_to_ms(events[1].ticks - events[0].ticks);
        matched += pair ? 2 : 0;
    }
    count_events(live.seen, 2 * HOLD_PRESSES, matched);
    return static_cast<int32_t>(got);
}

// Measures and judges the holds by the tick the timer gives this process; returns the shortest,
// 0 when none was measured.
static double judge_holds(Live& live, const char* how, const TimerFacts& timer)
{
    double measured[HOLD_PRESSES];
    const int32_t got = measure_holds(live, measured);
    if (got < 0)
        return 0;
    const Holds holds = sum_up_holds(measured, static_cast<uint32_t>(got));
    if (holds.presses < HOLD_PRESSES) {
        conclude(live, Verdict::Fail,
                 format("the hook saw %u of %u presses of End %s", holds.presses, HOLD_PRESSES, how));
        return holds.shortest;
    }
    const HoldJudgement judgement = judge_hold(timer, holds, how);
    conclude(live, judgement.verdict, judgement.text);
    return holds.shortest;
}

// The key hold as the process is.
static void check_hold(Live& live)
{
    Observations& seen = live.seen;
    const bool perProcess = timer_per_process(seen.windowsMajor, seen.windowsBuild);
    seen.holdMs = judge_holds(live, "as the process is", {seen.timerCoarsest, seen.timerCurrent, perProcess, false});
}

// The key hold inside timeBeginPeriod(1).
static void check_hold_fine(Live& live)
{
    Observations& seen = live.seen;
    const bool perProcess = timer_per_process(seen.windowsMajor, seen.windowsBuild);
    timeBeginPeriod(1);
    const uint32_t fine = timer_resolution().current;
    seen.holdFineMs = judge_holds(live, "inside timeBeginPeriod(1)", {seen.timerCoarsest, fine, perProcess, true});
    timeEndPeriod(1);
}

// Notes where the cursor landed when it landed elsewhere, for the diagnosis.
static void note_cursor(Observations& seen, bool exact, POINT want, POINT got)
{
    if (seen.cursorExact == Known::No)
        return;  // the first miss is the one to explain
    seen.cursorExact = exact ? Known::Yes : Known::No;
    seen.cursorWanted[0] = want.x;
    seen.cursorWanted[1] = want.y;
    seen.cursorGot[0] = got.x;
    seen.cursorGot[1] = got.y;
}

// What an absolute placement through _mspos@16 did: its result, where the cursor is, and how
// many key or button events it sent (it must send none).
struct Placement {
    int32_t result;
    POINT got;
    bool exact;
    uint32_t stray;
};

// Places the cursor at a screen point through _mspos@16 in absolute mode, and notes where it landed.
static Placement place_absolute(Live& live, POINT want)
{
    Placement placement = {};
    hooks_clear();
    placement.result = call(live.dll.mspos, 0, want.x, want.y, MIMICOR_ABSOLUTE);
    placement.exact = cursor_settles_at(want, &placement.got);
    HookEvent events[4];
    placement.stray = hooks_events(events, 4);
    note_cursor(live.seen, placement.exact, want, placement.got);
    return placement;
}

// _mspos@16 in absolute mode puts the cursor exactly there and sends no key or button event.
static void check_cursor_absolute(Live& live)
{
    if (!may_go_on(live, "before placing the cursor"))
        return;
    const POINT want = screen_point(live.window.main, 400, 60);
    const Placement placed = place_absolute(live, want);
    const std::string call_text = format("_mspos@16(NULL, %ld, %ld, 1) returned %ld", want.x, want.y,
                                         static_cast<long>(placed.result));
    if (placed.exact && placed.result == MIMICOR_OK && placed.stray == 0)
        conclude(live, Verdict::Ok, call_text + ", the cursor is exactly there, no key or button event");
    else
        conclude(live, Verdict::Fail,
                 call_text + format(", the cursor is at (%ld, %ld), %u key or button events", placed.got.x,
                                    placed.got.y, placed.stray));
}

// _mspos@16 relative to the main window, through a record holding its handle where the header
// says, activates it and puts the cursor the header's origin plus (x, y) from its outer corner,
// reading the host's record and writing none of it.
static void check_cursor_relative(Live& live)
{
    if (!may_go_on(live, "before placing the cursor"))
        return;
    SetActiveWindow(live.window.decoy);
    pump_for(50);
    const bool scene = GetActiveWindow() == live.window.decoy;
    RECT outer;
    GetWindowRect(live.window.main, &outer);
    uint8_t record[64];
    memset(record, 0xA5, sizeof record);
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(live.window.main));
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &handle, sizeof handle);
    uint8_t before[sizeof record];
    memcpy(before, record, sizeof record);
    const int32_t x = 100, y = 40;
    const POINT want = {outer.left + x + MIMICOR_HOST_ORIGIN_X, outer.top + y + MIMICOR_HOST_ORIGIN_Y};
    const int32_t result = call(live.dll.mspos, pointer_argument(record), x, y, MIMICOR_RELATIVE);
    POINT got;
    const bool exact = cursor_settles_at(want, &got);
    const bool activated = GetActiveWindow() == live.window.main;
    const bool untouched = memcmp(record, before, sizeof record) == 0;
    note_cursor(live.seen, exact, want, got);
    const std::string call_text = format("_mspos@16(record, %d, %d, 0) returned %ld", x, y, static_cast<long>(result));
    if (!untouched)
        conclude(live, Verdict::Fail, call_text + " and wrote into the host's record, which it must only read");
    else if (exact && activated && result == MIMICOR_OK)
        conclude(live, Verdict::Ok,
                 call_text + format(", activated this window and put the cursor at (%ld, %ld), (%d, %d) from its "
                                    "outer corner", got.x, got.y, x + MIMICOR_HOST_ORIGIN_X, y + MIMICOR_HOST_ORIGIN_Y));
    else
        conclude(live, Verdict::Fail,
                 call_text + format(", the cursor is at (%ld, %ld), expected (%ld, %ld); this window is %sactive%s",
                                    got.x, got.y, want.x, want.y, activated ? "" : "not ",
                                    scene ? "" : " (the other window could not be activated first)"));
}

// A click through _mevent@16 into the edit box moves the caret to the character clicked.
static void check_click(Live& live)
{
    HWND edit = live.window.edit;
    SetFocus(edit);
    SetWindowTextA(edit, TYPED_WORD);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    pump_for(50);
    const uint32_t target = 3;
    const LRESULT position = SendMessageA(edit, EM_POSFROMCHAR, target, 0);
    RECT client;
    GetClientRect(edit, &client);
    const POINT at = screen_point(edit, static_cast<int16_t>(LOWORD(position)) + 1, client.bottom / 2);
    if (click_at(live, MIMICOR_LEFT_CLICK, at, GetForegroundWindow(), "before the click into the edit box") < 0)
        return;
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string click = format("a click through _mevent@16 at (%ld, %ld), between \"%.*s\" and \"%s\",", at.x,
                                     at.y, static_cast<int>(target), TYPED_WORD, TYPED_WORD + target);
    if (start == target && end == target)
        conclude(live, Verdict::Ok, click + format(" moved the caret from 0 to %u", target));
    else
        conclude(live, Verdict::Fail,
                 click + format(" left the selection at %lu to %lu, expected the caret at %u", start, end, target));
}

// A double click through _mevent@16 delivers WM_LBUTTONDBLCLK to a window whose class asks for it.
static void check_double_click(Live& live)
{
    pump_for(GetDoubleClickTime() + 50);  // no pairing with the click before
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    clear_button_messages();
    if (click_at(live, MIMICOR_LEFT_DOUBLE_CLICK, at, GetForegroundWindow(), "before the double click") < 0)
        return;
    ButtonMessage got[16];
    const uint32_t count = button_messages(got, 16);
    const uint32_t wanted[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    bool ok = count == 4;
    for (uint32_t i = 0; ok && i < 4; ++i)
        ok = got[i].message == wanted[i] && got[i].point.x == BLANK_X && got[i].point.y == BLANK_Y;
    const std::string click = format("a double click through _mevent@16 at (%ld, %ld)", at.x, at.y);
    if (ok) {
        conclude(live, Verdict::Ok,
                 click + format(" delivered down, up, WM_LBUTTONDBLCLK and up at (%d, %d) in the window", BLANK_X,
                                BLANK_Y));
        return;
    }
    std::string seen_text;
    for (uint32_t i = 0; i < count; ++i)
        seen_text += format("%s0x%04x", i > 0 ? ", " : "", got[i].message);
    conclude(live, Verdict::Fail,
             click + format(": the window received %u button messages (%s), not down, up, WM_LBUTTONDBLCLK "
                            "(0x0203) and up", count, seen_text.c_str()));
}

// The first monitor left of or above the primary one, all 0 when there is none.
static RECT negative_monitor()
{
    for (const Monitor& m : monitors())
        if (m.rect.left < 0 || m.rect.top < 0)
            return m.rect;
    return {0, 0, 0, 0};
}

// _mspos@16 and _mevent@16 on a monitor left of or above the primary one, where every
// coordinate may be negative: the cursor put exactly at its centre, and a click through
// _mevent@16 into this window, moved onto that monitor.
static void check_cursor_negative(Live& live)
{
    const RECT monitor = negative_monitor();
    if (monitor.left >= 0 && monitor.top >= 0) {
        conclude(live, Verdict::Skip,
                 format("not run: no monitor lies left of or above the primary one here (virtual screen (%d, %d) "
                        "to (%d, %d))", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)));
        return;
    }
    if (!may_go_on(live, "before placing the cursor on a monitor left of or above the primary one"))
        return;
    const POINT want = {(monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2};
    const Placement placed = place_absolute(live, want);

    RECT home;
    GetWindowRect(live.window.main, &home);
    SetWindowPos(live.window.main, nullptr, monitor.left + 40, monitor.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(GetDoubleClickTime() + 50);  // no pairing with the double click before
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    clear_button_messages();
    const int32_t matched = click_at(live, MIMICOR_LEFT_CLICK, at, GetForegroundWindow(),
                                     "before the click on the monitor at negative coordinates");
    ButtonMessage messages[8];
    const uint32_t count = button_messages(messages, 8);
    const bool landed = count == 2 && messages[0].message == WM_LBUTTONDOWN && messages[1].message == WM_LBUTTONUP &&
                        messages[0].point.x == BLANK_X && messages[0].point.y == BLANK_Y &&
                        messages[1].point.x == BLANK_X && messages[1].point.y == BLANK_Y;
    SetWindowPos(live.window.main, nullptr, home.left, home.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(50);
    if (matched < 0)
        return;

    const std::string placement =
        format("_mspos@16(NULL, %ld, %ld, 1) returned %ld and put the cursor at (%ld, %ld)", want.x, want.y,
               static_cast<long>(placed.result), placed.got.x, placed.got.y);
    const std::string clicked =
        format("a click through _mevent@16 at (%ld, %ld), in this window moved onto the monitor at (%ld, %ld), reached "
               "the hook as %ld of its 2 button events and the window as %u button messages", at.x, at.y,
               monitor.left, monitor.top, static_cast<long>(matched), count);
    if (placed.exact && placed.result == MIMICOR_OK && placed.stray == 0 && matched == 2 && landed)
        conclude(live, Verdict::Ok,
                 placement + format(", exactly there; %s at (%d, %d)", clicked.c_str(), BLANK_X, BLANK_Y));
    else
        conclude(live, Verdict::Fail,
                 placement + (placed.exact ? "" : format(", not (%ld, %ld)", want.x, want.y)) +
                     (placed.stray == 0 ? "" : format(", with %u key or button events", placed.stray)) + "; " +
                     clicked +
                     (landed ? "" : format(", not down and up at (%d, %d)", BLANK_X, BLANK_Y)));
}

// Releases what the run pressed, closes its windows and puts the cursor and the foreground
// window back as they were; the restore check says whether they are. A window that took the
// front from the checker keeps it: the user is working there.
static void restore(Live& live)
{
    release_input();
    pump_for(50);
    const Scene& before = live.before;
    HWND front = GetForegroundWindow();
    const bool ours = front == live.window.main || front == live.window.decoy;
    const std::string taker = ours ? "" : note_front_window(live);
    if (ours && before.foreground != nullptr && IsWindow(before.foreground))
        SetForegroundWindow(before.foreground);
    close_live_window(live.window);
    SetCursorPos(before.cursor.x, before.cursor.y);
    POINT got;
    const bool cursor = cursor_settles_at(before.cursor, &got);
    pump_for(100);
    const bool foreground = !ours || before.foreground == nullptr || GetForegroundWindow() == before.foreground;
    const std::string detail =
        format("the cursor %s at (%ld, %ld)", cursor ? "is back" : "could not be put back", before.cursor.x,
               before.cursor.y) +
        (!ours                         ? ", and " + taker + ", which took the front, keeps it"
         : before.foreground == nullptr ? std::string(", there was no foreground window before")
         : foreground                   ? std::string(", the previous foreground window is back in front")
                                        : std::string(", the previous foreground window is not back in front"));
    conclude(live, cursor && foreground ? Verdict::Ok : Verdict::Warn, detail);
}

// After the last check, a last look for a hand on the keyboard or mouse, then the desktop put back.
static void check_restore(Live& live)
{
    may_go_on(live, "during the last check");
    restore(live);
}

// The live checks in the order they run; each records its verdict under its row's name.
static constexpr LiveCheck LIVE_CHECKS[] = {
    {"hook", check_hook},
    {"foreground", check_foreground},
    {"calling-kevent", check_calling_kevent},
    {"keys-seen", check_keys_seen},
    {"keys-typed", check_keys_typed},
    {"hold", check_hold},
    {"hold-1ms", check_hold_fine},
    {"cursor-absolute", check_cursor_absolute},
    {"cursor-relative", check_cursor_relative},
    {"click", check_click},
    {"double-click", check_double_click},
    {"cursor-negative", check_cursor_negative},
    {"restore", check_restore},
};

// The first check is the one whose hooks may not even start; the last puts the desktop back,
// after a stop and after a crash too.
static constexpr const LiveCheck& HOOK_CHECK = LIVE_CHECKS[0];
static constexpr const LiveCheck& RESTORE_CHECK = LIVE_CHECKS[std::size(LIVE_CHECKS) - 1];
static_assert(HOOK_CHECK.run == check_hook && RESTORE_CHECK.run == check_restore);

// Adds the live checks from first on as "skip" with a reason.
static void skip_from(Report& report, const LiveCheck* first, const std::string& reason)
{
    for (const LiveCheck* check = first; check != std::end(LIVE_CHECKS); ++check)
        add_check(report, ReportSection::Live, check->name, Verdict::Skip, reason);
}

// Runs the checks in order until the run stops, then skips the rest but restore.
static void run_checks(Live& live)
{
    for (const LiveCheck& check : LIVE_CHECKS) {
        live.check = &check;
        live.concluded = false;
        if (!live.stopped || &check == &RESTORE_CHECK)
            check.run(live);
        if (!live.concluded)
            add_check(live.report, ReportSection::Live, check.name, Verdict::Skip, STOPPED_BEFORE);
    }
}

std::vector<const char*> live_check_names()
{
    return names_of(LIVE_CHECKS);
}

void skip_live(Report& report, const std::string& reason)
{
    skip_from(report, std::begin(LIVE_CHECKS), reason);
}

void check_live(const Exports& dll, Report& report, Observations& seen)
{
    seen.live = true;
    Live live = {dll, report, seen, {}, {}, false, nullptr, false};
    run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    running = &live;
    // The desktop to put back is the one the user leaves when the countdown ends.
    const bool counted = countdown();
    GetCursorPos(&live.before.cursor);
    live.before.foreground = GetForegroundWindow();
    if (!counted) {
        stop(live, "Ctrl+C, or the console closing, stopped the live checks during the countdown; nothing was sent");
        skip_live(report, STOPPED_BEFORE);
    } else if (!hooks_start()) {
        add_check(report, ReportSection::Live, HOOK_CHECK.name, Verdict::Fail,
                  "the low-level keyboard and mouse hooks could not be set");
        skip_from(report, &HOOK_CHECK + 1, STOPPED_BEFORE);
    } else if (!open_live_window(live.window)) {
        add_check(report, ReportSection::Live, "window", Verdict::Fail,
                  "the window could not be made: " + error_text(GetLastError()));
        hooks_stop();
        skip_live(report, STOPPED_BEFORE);
    } else {
        pump_for(200);
        run_checks(live);
        hooks_stop();
    }
    running = nullptr;
    SetEvent(run_ended);
}

bool stop_live()
{
    if (running == nullptr)
        return false;
    InterlockedExchange(&stop_asked, 1);
    WaitForSingleObject(run_ended, 5000);
    return true;
}

void abandon_live()
{
    Live* live = running;
    if (live == nullptr)
        return;
    running = nullptr;
    live->check = &RESTORE_CHECK;
    restore(*live);
    hooks_stop();
}
