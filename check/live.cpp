// The live checks. Every call into the DLL goes through the calling-convention probe,
// so a DLL that breaks the convention cannot corrupt this program's stack, and every
// batch of input goes out only after may_send has found the desktop as it must be.
#include "check/live.h"

#include <mmsystem.h>
#include <string.h>

#include "check/console.h"
#include "check/environment.h"
#include "check/hooks.h"
#include "check/live_window.h"
#include "check/probe.h"
#include "check/system.h"
#include "include/mimicor.h"

// The word typed into the edit box: capitals are Shift combinations.
static const char* const TYPED_WORD = "TypeOK";

// Presses per hold measurement, and the key pressed: End does nothing in an edit box
// whose caret is at the end, and unlike Shift never brings up Sticky Keys.
static const uint32_t HOLD_PRESSES = 10;
static const int32_t HOLD_KEY = VK_END;

// The live checks' names, in the order they run.
static const char* const LIVE_CHECKS[] = {"hook",         "foreground",      "calling-kevent",
                                          "keys-seen",    "keys-typed",      "hold",
                                          "hold-1ms",     "cursor-absolute", "cursor-relative",
                                          "click",        "double-click",    "cursor-negative",
                                          "restore"};

// Why a check the run did not reach is skipped.
static const char* const STOPPED_BEFORE = "not run: the live checks stopped before it (see stopped)";

// What the desktop was before the live checks, to be put back after them.
struct Scene {
    POINT cursor;
    HWND foreground;
};

struct Live {
    const Exports& dll;
    Report& report;
    Observations& seen;
    LiveWindow window;
    Scene before;
    bool stopped;  // a reason to stop was found; nothing more is sent
};

// The run in progress, for stop_live and abandon_live; a stop asked from another thread;
// and the event set once the run has put the desktop back.
static Live* running = nullptr;
static volatile LONG stop_asked = 0;
static HANDLE run_ended = nullptr;

// Calls an export with four arguments and returns its result.
static int32_t call(void* function, int32_t a, int32_t b, int32_t c, int32_t d)
{
    return probe_export(function, a, b, c, d).result;
}

// A pointer as the 32-bit argument the exports take.
static int32_t pointer_argument(const void* pointer)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer));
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

// How many of the events, from the first, are the expected injected button messages at a point.
static uint32_t matching_buttons(const HookEvent* events, uint32_t count, const uint32_t* messages, uint32_t expected,
                                 POINT at)
{
    uint32_t n = 0;
    const POINT physical = hook_point(at);
    while (n < count && n < expected && !events[n].key && events[n].message == messages[n] &&
           events[n].point.x == physical.x && events[n].point.y == physical.y && (events[n].flags & LLMHF_INJECTED) != 0)
        n++;
    return n;
}

// The name of the program a process runs, or "process N".
static std::string program_name(HANDLE process, DWORD pid)
{
    wchar_t path[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    auto query = system_functions().QueryFullProcessImageNameW;
    if (query == nullptr || !query(process, 0, path, &size))
        return format("process %lu", pid);
    const wchar_t* name = wcsrchr(path, L'\\');
    return utf8(name != nullptr ? name + 1 : path);
}

// A window as "\"title\" (program.exe)", and its process's integrity, or whether it could not be opened.
static std::string describe_window(HWND window, uint32_t* integrity, bool* denied)
{
    *integrity = 0;
    *denied = false;
    if (window == nullptr)
        return "no window";
    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::string program = format("process %lu", pid);
    HANDLE process = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (process == nullptr)
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        *denied = GetLastError() == ERROR_ACCESS_DENIED;
    } else {
        program = program_name(process, pid);
        *integrity = process_integrity(process);
        CloseHandle(process);
    }
    const std::string level = *integrity != 0 ? std::string(", ") + integrity_name(*integrity) + " integrity" : "";
    if (title[0] == 0) {
        wchar_t name[64] = L"";
        GetClassNameW(window, name, 64);
        return "of class " + utf8(name) + " (" + program + level + ")";
    }
    return "\"" + utf8(title) + "\" (" + program + level + ")";
}

// Notes the foreground window as the one that took the input, when it is not the checker's.
static std::string note_front_window(Live& live)
{
    HWND front = GetForegroundWindow();
    const std::string text = describe_window(front, &live.seen.frontIntegrity, &live.seen.frontDenied);
    if (front != live.window.main)
        snprintf(live.seen.frontWindow, sizeof live.seen.frontWindow, "%s", text.c_str());
    return text;
}

// A key code as its name and hex, "VK_LSHIFT (0xA0)", "T (0x54)", or "0xE8" for one without a name.
static std::string key_name(uint32_t code)
{
    static const struct {
        uint32_t code;
        const char* name;
    } NAMES[] = {{VK_SHIFT, "VK_SHIFT"},     {VK_CONTROL, "VK_CONTROL"},   {VK_MENU, "VK_MENU"},
                 {VK_LSHIFT, "VK_LSHIFT"},   {VK_RSHIFT, "VK_RSHIFT"},     {VK_LCONTROL, "VK_LCONTROL"},
                 {VK_RCONTROL, "VK_RCONTROL"}, {VK_LMENU, "VK_LMENU"},     {VK_RMENU, "VK_RMENU"},
                 {VK_CAPITAL, "VK_CAPITAL"}, {VK_END, "VK_END"},           {VK_RETURN, "VK_RETURN"},
                 {VK_SPACE, "VK_SPACE"},     {VK_BACK, "VK_BACK"},         {VK_TAB, "VK_TAB"},
                 {VK_ESCAPE, "VK_ESCAPE"},   {VK_F13, "VK_F13"}};
    for (const auto& n : NAMES)
        if (n.code == code)
            return format("%s (0x%02X)", n.name, code);
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return format("%c (0x%02X)", static_cast<char>(code), code);
    return format("0x%02X", code);
}

// A key event as text, "VK_SHIFT (0x10) down".
static std::string key_text(uint32_t code, bool up)
{
    return key_name(code) + (up ? " up" : " down");
}

// A key or button event as text: "VK_F13 (0x7C) down", "button message 0x0201".
static std::string event_text(const HookEvent& event)
{
    return event.key ? key_text(event.code, (event.flags & LLKHF_UP) != 0) : format("button message 0x%04x", event.message);
}

// Stops the run with a FAIL that says why, once; the checks not yet reported are skipped at the end.
static void stop(Live& live, const std::string& why)
{
    if (live.stopped)
        return;
    live.stopped = true;
    add_check(live.report, Group::Live, "stopped", Verdict::Fail, why + "; the live checks stopped here");
}

// Whether the run may go on: nothing asked it to stop and no one touched the keyboard or mouse.
// Else stops it, saying so.
static bool may_go_on(Live& live, const char* before)
{
    if (live.stopped)
        return false;
    HookEvent touched;
    if (stop_asked != 0)
        stop(live, std::string("Ctrl+C, or the console closing, stopped the live checks ") + before +
                       "; nothing more was sent");
    else if (hooks_user_input(&touched))
        stop(live, "someone used the keyboard or mouse " + std::string(before) + ": the hook saw " +
                       event_text(touched) + ", not injected, so not sent by a program; nothing more was sent");
    return !live.stopped;
}

// Whether a batch of input may go out: the run may go on, this window is in front (unless
// front is false) and, for a click, holds the point at. Else stops the run, saying so.
static bool may_send(Live& live, const char* before, const POINT* at = nullptr, bool front = true)
{
    if (!may_go_on(live, before))
        return false;
    if (front && GetForegroundWindow() != live.window.main) {
        stop(live, "another window is in front " + std::string(before) + ": " + note_front_window(live) +
                       "; nothing was sent to it");
        return false;
    }
    if (at != nullptr && GetAncestor(WindowFromPoint(*at), GA_ROOT) != live.window.main) {
        uint32_t level;
        bool denied;
        stop(live, format("the point (%ld, %ld) lies on another window ", at->x, at->y) + before + ": " +
                       describe_window(GetAncestor(WindowFromPoint(*at), GA_ROOT), &level, &denied) +
                       "; nothing was sent to it");
        return false;
    }
    return true;
}

// A mouse move by the checker itself, there and back, which presses nothing and types into
// nothing: the control that tells blocked input from a silent DLL.
static void check_hook(Live& live)
{
    if (!may_send(live, "before its own mouse move", nullptr, false))
        return;
    POINT at;
    GetCursorPos(&at);
    hooks_clear();
    mouse_event(MOUSEEVENTF_MOVE, 1, 0, 0, 0);
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-1), 0, 0, 0);
    for (int i = 0; i < 50 && hooks_injected_moves() < 2; ++i)
        pump_for(10);
    SetCursorPos(at.x, at.y);
    const bool seen = hooks_injected_moves() >= 2;
    live.seen.controlSeen = seen ? Known::Yes : Known::No;
    if (seen)
        add_check(live.report, Group::Live, "hook", Verdict::Ok,
                  "a mouse move that mimicor-check sent itself reached its low-level hooks");
    else
        add_check(live.report, Group::Live, "hook", Verdict::Fail,
                  "a mouse move that mimicor-check sent itself did not reach its own low-level hooks: input is "
                  "blocked (see Diagnosis)");
}

// Clicks or double-clicks the left button (action MIMICOR_LEFT_CLICK or MIMICOR_LEFT_DOUBLE_CLICK)
// through _mevent@16 at a screen point, measured from the corner of the window from (the
// screen's corner when null), when may_send allows it (front: this window must be in front),
// and returns how many of the action's button events the hook saw, injected, at that point;
// -1 when nothing was sent.
static int32_t click_at(Live& live, int32_t action, POINT at, HWND from, const char* before, bool front = true)
{
    if (!may_send(live, before, &at, front))
        return -1;
    const POINT offset = offset_from(from, at);
    hooks_clear();
    call(live.dll.mevent, action, offset.x, offset.y, 0);
    const uint32_t expected = action == MIMICOR_LEFT_DOUBLE_CLICK ? 4 : 2;
    HookEvent events[8];
    const uint32_t n = wait_events(expected, events, 8, 500);
    pump_for(100);
    const uint32_t messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    const uint32_t matched = matching_buttons(events, n, messages, expected, at);
    count_events(live.seen, expected, matched);
    return static_cast<int32_t>(matched);
}

// Makes the main window the foreground one by a click through _mevent@16: the one click sent
// while another window may be in front, and only where the point is on this window.
static void check_foreground(Live& live)
{
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    HWND before = GetForegroundWindow();
    uint32_t level;
    bool denied;
    const std::string was = describe_window(before, &level, &denied);
    const POINT offset = offset_from(before, at);
    const int32_t matched =
        click_at(live, MIMICOR_LEFT_CLICK, at, before, "before the click that brings this window to the front", false);
    if (matched < 0)
        return;
    const bool taken = GetForegroundWindow() == live.window.main;
    live.seen.foregroundTaken = taken && matched == 2 ? Known::Yes : Known::No;
    const std::string from = before != nullptr ? "the corner of the foreground window " + was
                                               : std::string("the screen's corner, there being no foreground window");
    const std::string click = format("a click through _mevent@16 at (%ld, %ld), offset (%ld, %ld) from ", at.x, at.y,
                                     offset.x, offset.y) + from + ",";
    if (taken && matched == 2) {
        add_check(live.report, Group::Live, "foreground", Verdict::Ok, click + " made this window the foreground one");
        return;
    }
    add_check(live.report, Group::Live, "foreground", Verdict::Fail,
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
    uint32_t matched = 0;
    for (uint32_t i = 0; i < n && i < 2; ++i)
        matched += events[i].key && hook_key_is(events[i].code, VK_SHIFT) && (events[i].flags & LLKHF_INJECTED) != 0;
    count_events(live.seen, 2, matched);
    if (problem.empty())
        add_check(live.report, Group::Live, "calling-kevent", Verdict::Ok,
                  "_kevent@16(VK_SHIFT, 0, 0, 0) returns 0, removes its 16 bytes of arguments and keeps EBX, ESI, "
                  "EDI and EBP");
    else
        add_check(live.report, Group::Live, "calling-kevent", Verdict::Fail, problem.substr(2));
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
// when the run stopped before the last letter.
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
    return static_cast<int32_t>(total);
}

// _kevent@16 types the word into the edit box: the hook sees each event, the box reads it back.
static void check_typing(Live& live)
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
        add_check(live.report, Group::Live, "keys-seen", Verdict::Ok,
                  format("the hook saw all %ld key events of \"%s\", each injected, with the right codes, in order "
                         "(Shift released before the letter)", static_cast<long>(total), TYPED_WORD));
    else
        add_check(live.report, Group::Live, "keys-seen", Verdict::Fail,
                  "typing \"" + std::string(TYPED_WORD) + "\": " + why);
    wchar_t text[64] = L"";
    GetWindowTextW(live.window.edit, text, 64);
    const std::string typed_text = utf8(text);
    const bool typed = typed_text == TYPED_WORD;
    live.seen.textTyped = typed ? Known::Yes : Known::No;
    if (typed) {
        add_check(live.report, Group::Live, "keys-typed", Verdict::Ok, "the edit box reads back \"" + typed_text + "\"");
        return;
    }
    add_check(live.report, Group::Live, "keys-typed", Verdict::Fail,
              "the edit box reads \"" + typed_text + "\", not \"" + TYPED_WORD + "\"; the foreground window is " +
                  note_front_window(live) +
                  format("; keyboard layout %08lx",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)))));
}

// Sorts a few values in place (insertion sort).
static void sort_ascending(double* values, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i)
        for (uint32_t j = i; j > 0 && values[j - 1] > values[j]; --j) {
            const double swap = values[j];
            values[j] = values[j - 1];
            values[j - 1] = swap;
        }
}

// Measures HOLD_PRESSES holds of a single key from down to up as the hook sees them, each
// press while may_send allows; returns how many it saw, or -1 when the run stopped.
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
        const bool pair = n >= 2 && events[0].key && events[1].key && events[0].code == HOLD_KEY &&
                          events[1].code == HOLD_KEY && (events[0].flags & LLKHF_UP) == 0 &&
                          (events[1].flags & LLKHF_UP) != 0 && (events[0].flags & LLKHF_INJECTED) != 0 &&
                          (events[1].flags & LLKHF_INJECTED) != 0;
        if (pair)
            holds[got++] = ticks_to_ms(events[1].ticks - events[0].ticks);
        matched += pair ? 2 : 0;
    }
    count_events(live.seen, 2 * HOLD_PRESSES, matched);
    sort_ascending(holds, got);
    return static_cast<int32_t>(got);
}

// The median of sorted values.
static double median(const double* values, uint32_t count)
{
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// Measures and judges the holds by the tick the timer gives this process; returns the median,
// 0 when none was measured.
static double judge_holds(Live& live, const char* name, const char* how, const TimerFacts& timer)
{
    double holds[HOLD_PRESSES];
    const int32_t got = measure_holds(live, holds);
    if (got < 0)
        return 0;
    if (got < static_cast<int32_t>(HOLD_PRESSES)) {
        add_check(live.report, Group::Live, name, Verdict::Fail,
                  format("the hook saw %ld of %u presses of End %s", static_cast<long>(got), HOLD_PRESSES, how));
        return got > 0 ? median(holds, static_cast<uint32_t>(got)) : 0;
    }
    const double middle = median(holds, HOLD_PRESSES);
    const HoldJudgement judgement = judge_hold(timer, middle, holds[0], holds[HOLD_PRESSES - 1], HOLD_PRESSES, how);
    add_check(live.report, Group::Live, name, judgement.verdict, judgement.text);
    return middle;
}

// The key hold as the process is, and again inside timeBeginPeriod(1).
static void check_holds(Live& live)
{
    Observations& seen = live.seen;
    const bool perProcess = timer_per_process(seen.windowsMajor, seen.windowsBuild);
    seen.holdMs = judge_holds(live, "hold", "as the process is",
                              {seen.timerCoarsest, seen.timerCurrent, perProcess, false});
    if (live.stopped)
        return;
    timeBeginPeriod(1);
    const uint32_t fine = timer_resolution().current;
    seen.holdFineMs = judge_holds(live, "hold-1ms", "inside timeBeginPeriod(1)",
                                  {seen.timerCoarsest, fine, perProcess, true});
    timeEndPeriod(1);
}

// Whether the cursor is at a point, after it had time to settle: up to half a second, since the
// move can lag behind while other programs hold low-level mouse hooks.
static bool cursor_at(POINT want, POINT* got)
{
    const DWORD start = GetTickCount();
    do {
        pump_for(50);
        GetCursorPos(got);
    } while ((got->x != want.x || got->y != want.y) && GetTickCount() - start < 500);
    return got->x == want.x && got->y == want.y;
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
    placement.exact = cursor_at(want, &placement.got);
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
        add_check(live.report, Group::Live, "cursor-absolute", Verdict::Ok,
                  call_text + ", the cursor is exactly there, no key or button event");
    else
        add_check(live.report, Group::Live, "cursor-absolute", Verdict::Fail,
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
    const bool exact = cursor_at(want, &got);
    const bool activated = GetActiveWindow() == live.window.main;
    const bool untouched = memcmp(record, before, sizeof record) == 0;
    note_cursor(live.seen, exact, want, got);
    const std::string call_text = format("_mspos@16(record, %d, %d, 0) returned %ld", x, y, static_cast<long>(result));
    if (!untouched)
        add_check(live.report, Group::Live, "cursor-relative", Verdict::Fail,
                  call_text + " and wrote into the host's record, which it must only read");
    else if (exact && activated && result == MIMICOR_OK)
        add_check(live.report, Group::Live, "cursor-relative", Verdict::Ok,
                  call_text + format(", activated this window and put the cursor at (%ld, %ld), (%d, %d) from its "
                                     "outer corner", got.x, got.y, x + MIMICOR_HOST_ORIGIN_X, y + MIMICOR_HOST_ORIGIN_Y));
    else
        add_check(live.report, Group::Live, "cursor-relative", Verdict::Fail,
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
        add_check(live.report, Group::Live, "click", Verdict::Ok, click + format(" moved the caret from 0 to %u", target));
    else
        add_check(live.report, Group::Live, "click", Verdict::Fail,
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
        add_check(live.report, Group::Live, "double-click", Verdict::Ok,
                  click + format(" delivered down, up, WM_LBUTTONDBLCLK and up at (%d, %d) in the window", BLANK_X,
                                 BLANK_Y));
        return;
    }
    std::string seen_text;
    for (uint32_t i = 0; i < count; ++i)
        seen_text += format("%s0x%04x", i > 0 ? ", " : "", got[i].message);
    add_check(live.report, Group::Live, "double-click", Verdict::Fail,
              click + format(": the window received %u button messages (%s), not down, up, WM_LBUTTONDBLCLK "
                             "(0x0203) and up", count, seen_text.c_str()));
}

// Collects the first monitor with a negative coordinate.
static BOOL CALLBACK find_negative_monitor(HMONITOR handle, HDC, RECT*, LPARAM data)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(handle, &info);
    if (info.rcMonitor.left >= 0 && info.rcMonitor.top >= 0)
        return TRUE;
    *reinterpret_cast<RECT*>(data) = info.rcMonitor;
    return FALSE;
}

// _mspos@16 and _mevent@16 on a monitor left of or above the primary one, where every
// coordinate may be negative: the cursor put exactly at its centre, and a click through
// _mevent@16 into this window, moved onto that monitor.
static void check_cursor_negative(Live& live)
{
    RECT monitor = {0, 0, 0, 0};
    EnumDisplayMonitors(nullptr, nullptr, find_negative_monitor, reinterpret_cast<LPARAM>(&monitor));
    if (monitor.left >= 0 && monitor.top >= 0) {
        add_check(live.report, Group::Live, "cursor-negative", Verdict::Skip,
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
        add_check(live.report, Group::Live, "cursor-negative", Verdict::Ok,
                  placement + format(", exactly there; %s at (%d, %d)", clicked.c_str(), BLANK_X, BLANK_Y));
    else
        add_check(live.report, Group::Live, "cursor-negative", Verdict::Fail,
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
    hooks_release();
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
    const bool cursor = cursor_at(before.cursor, &got);
    pump_for(100);
    const bool foreground = !ours || before.foreground == nullptr || GetForegroundWindow() == before.foreground;
    const std::string detail =
        format("the cursor %s at (%ld, %ld)", cursor ? "is back" : "could not be put back", before.cursor.x,
               before.cursor.y) +
        (!ours                         ? ", and " + taker + ", which took the front, keeps it"
         : before.foreground == nullptr ? std::string(", there was no foreground window before")
         : foreground                   ? std::string(", the previous foreground window is back in front")
                                        : std::string(", the previous foreground window is not back in front"));
    add_check(live.report, Group::Live, "restore", cursor && foreground ? Verdict::Ok : Verdict::Warn, detail);
}

// Whether the report holds a check of this name.
static bool reported(const Report& report, const char* name)
{
    for (const CheckResult& check : report.checks)
        if (check.name == name)
            return true;
    return false;
}

// Adds the live checks not reported yet as "skip" with a reason, all of them or all but restore.
static void skip_unreported(Report& report, const std::string& reason, bool restore_too)
{
    for (const char* name : LIVE_CHECKS)
        if (!reported(report, name) && (restore_too || strcmp(name, "restore") != 0))
            add_check(report, Group::Live, name, Verdict::Skip, reason);
}

void skip_live(Report& report, const std::string& reason)
{
    skip_unreported(report, reason, true);
}

void check_live(const Exports& dll, Report& report, Observations& seen)
{
    seen.live = true;
    Live live = {dll, report, seen, {}, {}, false};
    run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    running = &live;
    // The desktop to put back is the one the user leaves when the countdown ends.
    const bool counted = countdown();
    GetCursorPos(&live.before.cursor);
    live.before.foreground = GetForegroundWindow();
    if (!counted) {
        stop(live, "Ctrl+C, or the console closing, stopped the live checks during the countdown; nothing was sent");
    } else if (!hooks_start()) {
        add_check(report, Group::Live, "hook", Verdict::Fail, "the low-level keyboard and mouse hooks could not be set");
        live.stopped = true;
    } else if (!open_live_window(live.window)) {
        add_check(report, Group::Live, "window", Verdict::Fail,
                  "the window could not be made: " + error_text(GetLastError()));
        hooks_stop();
        live.stopped = true;
    } else {
        pump_for(200);
        void (*const steps[])(Live&) = {check_hook,         check_foreground,      check_calling_kevent,
                                        check_typing,       check_holds,           check_cursor_absolute,
                                        check_cursor_relative, check_click,        check_double_click,
                                        check_cursor_negative};
        for (auto step : steps)
            if (!live.stopped)
                step(live);
        may_go_on(live, "during the last check");
        skip_unreported(report, STOPPED_BEFORE, false);
        restore(live);
        hooks_stop();
    }
    skip_live(report, STOPPED_BEFORE);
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
    restore(*live);
    hooks_stop();
}
