// The live checks. Every call into the DLL goes through the calling-convention probe,
// so a DLL that breaks the convention cannot corrupt this program's stack.
#include "check/live.h"

#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

#include "check/environment.h"
#include "check/hooks.h"
#include "check/live_window.h"
#include "check/probe.h"
#include "include/mimicor.h"

// The word typed into the edit box: capitals are Shift combinations.
static const char* const TYPED_WORD = "TypeOK";

// Presses per hold measurement, and the key pressed: End does nothing in an edit box
// whose caret is at the end, and unlike Shift never brings up Sticky Keys.
static const uint32_t HOLD_PRESSES = 10;
static const int32_t HOLD_KEY = VK_END;

struct Live {
    const Exports& dll;
    Report& report;
    Observations& seen;
    LiveWindow window;
};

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

// Prints the warning and counts down three seconds.
static void countdown()
{
    printf("\nmimicor-check --live types and clicks into a window of its own; keep hands off the keyboard and "
           "mouse.\nStarting in 3...");
    fflush(stdout);
    for (const char* step : {" 2...", " 1...", "\n"}) {
        Sleep(1000);
        printf("%s", step);
        fflush(stdout);
    }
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

// A window as "\"title\" (program.exe)", and its process's integrity, or whether it could not be opened.
static std::string describe_window(HWND window, uint32_t* integrity, bool* denied)
{
    *integrity = 0;
    *denied = false;
    if (window == nullptr)
        return "no window";
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::string program = format("process %lu", pid);
    HANDLE process = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (process == nullptr)
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        *denied = GetLastError() == ERROR_ACCESS_DENIED;
    } else {
        typedef BOOL(WINAPI * QueryFn)(HANDLE, DWORD, char*, DWORD*);
        QueryFn query = reinterpret_cast<QueryFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
        char path[MAX_PATH] = "";
        DWORD size = sizeof path;
        if (query != nullptr && query(process, 0, path, &size)) {
            const char* name = strrchr(path, '\\');
            program = name != nullptr ? name + 1 : path;
        }
        *integrity = process_integrity(process);
        CloseHandle(process);
    }
    if (title[0] == 0) {
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        return format("of class %s (%s%s)", name, program.c_str(),
                      *integrity != 0 ? (std::string(", ") + integrity_name(*integrity) + " integrity").c_str() : "");
    }
    return format("\"%s\" (%s%s)", title, program.c_str(),
                  *integrity != 0 ? (std::string(", ") + integrity_name(*integrity) + " integrity").c_str() : "");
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

// A key press by the checker itself: the control that tells blocked input from a silent DLL.
static void check_hook(Live& live)
{
    hooks_clear();
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    HookEvent events[8];
    const uint32_t n = wait_events(2, events, 8, 500);
    live.seen.controlSeen = n >= 2 ? Known::Yes : Known::No;
    if (n >= 2)
        add_check(live.report, "live", "hook", Verdict::Ok,
                  "a Shift press that mimicor-check sent itself reached its low-level hooks");
    else
        add_check(live.report, "live", "hook", Verdict::Fail,
                  "a Shift press that mimicor-check sent itself did not reach its own low-level hooks: input is "
                  "blocked (see Diagnosis)");
}

// Clicks the left button through _mevent@16 at a screen point, measured from the corner of
// the window from (the screen's corner when null), and returns how many of the
// click's two button events the hook saw, injected, at that point.
static uint32_t click_at(Live& live, POINT at, HWND from)
{
    const POINT offset = offset_from(from, at);
    hooks_clear();
    call(live.dll.mevent, MIMICOR_LEFT_CLICK, offset.x, offset.y, 0);
    HookEvent events[8];
    const uint32_t n = wait_events(2, events, 8, 500);
    pump_for(100);
    const uint32_t messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    const uint32_t matched = matching_buttons(events, n, messages, 2, at);
    count_events(live.seen, 2, matched);
    return matched;
}

// Makes the main window the foreground one by a click through _mevent@16.
static void check_foreground(Live& live)
{
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    HWND before = GetForegroundWindow();
    uint32_t level;
    bool denied;
    const std::string was = describe_window(before, &level, &denied);
    const POINT offset = offset_from(before, at);
    const uint32_t matched = click_at(live, at, before);
    const bool taken = GetForegroundWindow() == live.window.main;
    live.seen.foregroundTaken = taken && matched == 2 ? Known::Yes : Known::No;
    const std::string from = before != nullptr ? "the corner of the foreground window " + was
                                               : std::string("the screen's corner, there being no foreground window");
    const std::string click = format("a click through _mevent@16 at (%ld, %ld), offset (%ld, %ld) from ", at.x, at.y,
                                     offset.x, offset.y) + from + ",";
    if (taken && matched == 2) {
        add_check(live.report, "live", "foreground", Verdict::Ok, click + " made this window the foreground one");
        return;
    }
    const std::string front = note_front_window(live);
    add_check(live.report, "live", "foreground", Verdict::Fail,
              click + format(" reached the hook as %u of its 2 button events; the foreground window is now ", matched) +
                  front);
    SetForegroundWindow(live.window.main);  // so that the other checks can still run
    pump_for(100);
}

// _kevent@16 through the calling-convention probe, with a Shift press.
static void check_calling_kevent(Live& live)
{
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
        add_check(live.report, "live", "calling-kevent", Verdict::Ok,
                  "_kevent@16(VK_SHIFT, 0, 0, 0) returns 0, removes its 16 bytes of arguments and keeps EBX, ESI, "
                  "EDI and EBP");
    else
        add_check(live.report, "live", "calling-kevent", Verdict::Fail, problem.substr(2));
}

struct KeyEvent {
    uint32_t code;
    bool up;
};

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
                 {VK_ESCAPE, "VK_ESCAPE"}};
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

// Types the word through _kevent@16, capitals as Shift combinations; fills the key events
// the hook should see and returns how many.
static uint32_t type_word(Live& live, KeyEvent* expected)
{
    uint32_t total = 0;
    for (const char* c = TYPED_WORD; *c != 0; ++c) {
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
    return total;
}

// _kevent@16 types the word into the edit box: the hook sees each event, the box reads it back.
static void check_typing(Live& live)
{
    SetFocus(live.window.edit);
    SetWindowTextA(live.window.edit, "");
    pump_for(50);
    hooks_clear();
    KeyEvent expected[32];
    const uint32_t total = type_word(live, expected);
    HookEvent events[64];
    const uint32_t n = wait_events(total, events, 64, 1000);
    pump_for(100);
    std::string why;
    const uint32_t matched = compare_keys(events, n, expected, total, &why);
    count_events(live.seen, total, matched);
    if (why.empty())
        add_check(live.report, "live", "keys-seen", Verdict::Ok,
                  format("the hook saw all %u key events of \"%s\", each injected, with the right codes, in order "
                         "(Shift released before the letter)", total, TYPED_WORD));
    else
        add_check(live.report, "live", "keys-seen", Verdict::Fail, "typing \"" + std::string(TYPED_WORD) + "\": " + why);
    char text[64] = "";
    GetWindowTextA(live.window.edit, text, sizeof text);
    const bool typed = strcmp(text, TYPED_WORD) == 0;
    live.seen.textTyped = typed ? Known::Yes : Known::No;
    if (typed) {
        add_check(live.report, "live", "keys-typed", Verdict::Ok, format("the edit box reads back \"%s\"", text));
        return;
    }
    const std::string front = note_front_window(live);
    add_check(live.report, "live", "keys-typed", Verdict::Fail,
              format("the edit box reads \"%s\", not \"%s\"; the foreground window is ", text, TYPED_WORD) + front +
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

// Measures HOLD_PRESSES holds of a single key from down to up as the hook sees them; returns how many it saw.
static uint32_t measure_holds(Live& live, double* holds)
{
    uint32_t got = 0, matched = 0;
    for (uint32_t i = 0; i < HOLD_PRESSES; ++i) {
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
    return got;
}

// The median of sorted values.
static double median(const double* values, uint32_t count)
{
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// Judges one hold measurement against the timer's prediction (tick in ms); returns the median.
static double judge_holds(Live& live, const char* name, const char* how, double predicted, double tick)
{
    double holds[HOLD_PRESSES];
    const uint32_t got = measure_holds(live, holds);
    if (got < HOLD_PRESSES) {
        add_check(live.report, "live", name, Verdict::Fail,
                  format("the hook saw %u of %u presses of End %s", got, HOLD_PRESSES, how));
        return got > 0 ? median(holds, got) : 0;
    }
    const double middle = median(holds, got);
    const std::string detail = format("median %.2f ms (min %.2f, max %.2f) over %u presses %s; the timer predicts %d "
                                      "to %.1f ms", middle, holds[0], holds[got - 1], got, how, MIMICOR_KEY_HOLD_MS,
                                      predicted);
    if (middle < MIMICOR_KEY_HOLD_MS - tick - 0.5)
        add_check(live.report, "live", name, Verdict::Fail,
                  detail + format(": the keys are not held for %d ms", MIMICOR_KEY_HOLD_MS));
    else if (middle < MIMICOR_KEY_HOLD_MS - 0.5)
        add_check(live.report, "live", name, Verdict::Warn, detail + ": Windows ended the Sleep up to a tick early");
    else if (middle > predicted + 3.0)
        add_check(live.report, "live", name, Verdict::Warn,
                  detail + ": longer than the timer predicts, a busy machine or a coarser tick than it reports");
    else
        add_check(live.report, "live", name, Verdict::Ok, detail);
    return middle;
}

// The key hold as the process is, and again inside timeBeginPeriod(1).
static void check_holds(Live& live)
{
    Observations& seen = live.seen;
    const uint32_t tickNow = timer_per_process(seen.windowsMajor, seen.windowsBuild) ? seen.timerCoarsest
                                                                                     : seen.timerCurrent;
    const double predicted =
        expected_hold_ms(seen.windowsMajor, seen.windowsBuild, seen.timerCoarsest, seen.timerCurrent, false);
    seen.holdMs = judge_holds(live, "hold", "as the process is", predicted, tickNow / 10000.0);
    timeBeginPeriod(1);
    const uint32_t fine = timer_resolution().current;
    const double finePredicted = expected_hold_ms(seen.windowsMajor, seen.windowsBuild, seen.timerCoarsest, fine, true);
    seen.holdFineMs = judge_holds(live, "hold-1ms", "inside timeBeginPeriod(1)", finePredicted, fine / 10000.0);
    timeEndPeriod(1);
}

// Whether the cursor is at a point, after it had time to settle.
static bool cursor_at(POINT want, POINT* got)
{
    pump_for(50);
    GetCursorPos(got);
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

// _mspos@16 in absolute mode puts the cursor exactly there and sends no key or button event.
static void check_cursor_absolute(Live& live)
{
    const POINT want = screen_point(live.window.main, 400, 60);
    hooks_clear();
    const int32_t result = call(live.dll.mspos, 0, want.x, want.y, MIMICOR_ABSOLUTE);
    POINT got;
    const bool exact = cursor_at(want, &got);
    HookEvent events[4];
    const uint32_t stray = hooks_events(events, 4);
    note_cursor(live.seen, exact, want, got);
    const std::string call_text = format("_mspos@16(NULL, %ld, %ld, 1) returned %ld", want.x, want.y,
                                         static_cast<long>(result));
    if (exact && result == MIMICOR_OK && stray == 0)
        add_check(live.report, "live", "cursor-absolute", Verdict::Ok,
                  call_text + ", the cursor is exactly there, no key or button event");
    else
        add_check(live.report, "live", "cursor-absolute", Verdict::Fail,
                  call_text + format(", the cursor is at (%ld, %ld), %u key or button events", got.x, got.y, stray));
}

// _mspos@16 relative to the main window, through a record holding its handle at byte 52,
// activates it and puts the cursor 3 + x, 21 + y from its outer corner, reading the host's
// record and writing none of it.
static void check_cursor_relative(Live& live)
{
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
    const POINT want = {outer.left + x + 3, outer.top + y + 21};
    const int32_t result = call(live.dll.mspos, pointer_argument(record), x, y, MIMICOR_RELATIVE);
    POINT got;
    const bool exact = cursor_at(want, &got);
    const bool activated = GetActiveWindow() == live.window.main;
    const bool untouched = memcmp(record, before, sizeof record) == 0;
    note_cursor(live.seen, exact, want, got);
    const std::string call_text = format("_mspos@16(record, %d, %d, 0) returned %ld", x, y, static_cast<long>(result));
    if (!untouched)
        add_check(live.report, "live", "cursor-relative", Verdict::Fail,
                  call_text + " and wrote into the host's record, which it must only read");
    else if (exact && activated && result == MIMICOR_OK)
        add_check(live.report, "live", "cursor-relative", Verdict::Ok,
                  call_text + format(", activated this window and put the cursor at (%ld, %ld), (%d, %d) from its "
                                     "outer corner", got.x, got.y, x + 3, y + 21));
    else
        add_check(live.report, "live", "cursor-relative", Verdict::Fail,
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
    click_at(live, at, GetForegroundWindow());
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string click = format("a click through _mevent@16 at (%ld, %ld), between \"%.*s\" and \"%s\",", at.x,
                                     at.y, static_cast<int>(target), TYPED_WORD, TYPED_WORD + target);
    if (start == target && end == target)
        add_check(live.report, "live", "click", Verdict::Ok, click + format(" moved the caret from 0 to %u", target));
    else
        add_check(live.report, "live", "click", Verdict::Fail,
                  click + format(" left the selection at %lu to %lu, expected the caret at %u", start, end, target));
}

// A double click through _mevent@16 delivers WM_LBUTTONDBLCLK to a window whose class asks for it.
static void check_double_click(Live& live)
{
    pump_for(GetDoubleClickTime() + 50);  // no pairing with the click before
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    const POINT offset = offset_from(GetForegroundWindow(), at);
    clear_button_messages();
    hooks_clear();
    call(live.dll.mevent, MIMICOR_LEFT_DOUBLE_CLICK, offset.x, offset.y, 0);
    HookEvent events[8];
    const uint32_t n = wait_events(4, events, 8, 500);
    pump_for(100);
    const uint32_t hooked[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    count_events(live.seen, 4, matching_buttons(events, n, hooked, 4, at));
    ButtonMessage got[16];
    const uint32_t count = button_messages(got, 16);
    const uint32_t wanted[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    bool ok = count == 4;
    for (uint32_t i = 0; ok && i < 4; ++i)
        ok = got[i].message == wanted[i] && got[i].point.x == BLANK_X && got[i].point.y == BLANK_Y;
    const std::string click = format("a double click through _mevent@16 at (%ld, %ld)", at.x, at.y);
    if (ok) {
        add_check(live.report, "live", "double-click", Verdict::Ok,
                  click + format(" delivered down, up, WM_LBUTTONDBLCLK and up at (%d, %d) in the window", BLANK_X,
                                 BLANK_Y));
        return;
    }
    std::string seen_text;
    for (uint32_t i = 0; i < count; ++i)
        seen_text += format("%s0x%04x", i > 0 ? ", " : "", got[i].message);
    add_check(live.report, "live", "double-click", Verdict::Fail,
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
        add_check(live.report, "live", "cursor-negative", Verdict::Skip,
                  format("not run: no monitor lies left of or above the primary one here (virtual screen (%d, %d) "
                         "to (%d, %d))", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                         GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)));
        return;
    }
    const POINT want = {(monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2};
    hooks_clear();
    const int32_t result = call(live.dll.mspos, 0, want.x, want.y, MIMICOR_ABSOLUTE);
    POINT got;
    const bool exact = cursor_at(want, &got);
    HookEvent events[4];
    const uint32_t stray = hooks_events(events, 4);
    note_cursor(live.seen, exact, want, got);

    RECT home;
    GetWindowRect(live.window.main, &home);
    SetWindowPos(live.window.main, nullptr, monitor.left + 40, monitor.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(GetDoubleClickTime() + 50);  // no pairing with the double click before
    const POINT at = screen_point(live.window.main, BLANK_X, BLANK_Y);
    clear_button_messages();
    const uint32_t matched = click_at(live, at, GetForegroundWindow());
    ButtonMessage messages[8];
    const uint32_t count = button_messages(messages, 8);
    const bool landed = count == 2 && messages[0].message == WM_LBUTTONDOWN && messages[1].message == WM_LBUTTONUP &&
                        messages[0].point.x == BLANK_X && messages[0].point.y == BLANK_Y &&
                        messages[1].point.x == BLANK_X && messages[1].point.y == BLANK_Y;
    SetWindowPos(live.window.main, nullptr, home.left, home.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(50);

    const std::string placed = format("_mspos@16(NULL, %ld, %ld, 1) returned %ld and put the cursor at (%ld, %ld)",
                                      want.x, want.y, static_cast<long>(result), got.x, got.y);
    const std::string clicked =
        format("a click through _mevent@16 at (%ld, %ld), in this window moved onto the monitor at (%ld, %ld), reached "
               "the hook as %u of its 2 button events and the window as %u button messages", at.x, at.y, monitor.left,
               monitor.top, matched, count);
    if (exact && result == MIMICOR_OK && stray == 0 && matched == 2 && landed)
        add_check(live.report, "live", "cursor-negative", Verdict::Ok,
                  placed + format(", exactly there; %s at (%d, %d)", clicked.c_str(), BLANK_X, BLANK_Y));
    else
        add_check(live.report, "live", "cursor-negative", Verdict::Fail,
                  placed + (exact ? "" : format(", not (%ld, %ld)", want.x, want.y)) +
                      (stray == 0 ? "" : format(", with %u key or button events", stray)) + "; " + clicked +
                      (landed ? "" : format(", not down and up at (%d, %d)", BLANK_X, BLANK_Y)));
}

// What the desktop was before the live checks, to be put back after them.
struct Scene {
    POINT cursor;
    HWND foreground;
};

// Puts the cursor and the foreground window back as they were.
static void restore(Live& live, const Scene& before)
{
    if (before.foreground != nullptr && IsWindow(before.foreground))
        SetForegroundWindow(before.foreground);
    close_live_window(live.window);
    SetCursorPos(before.cursor.x, before.cursor.y);
    POINT got;
    const bool cursor = cursor_at(before.cursor, &got);
    pump_for(100);
    const bool foreground = before.foreground == nullptr || GetForegroundWindow() == before.foreground;
    const std::string detail = format("the cursor %s at (%ld, %ld)", cursor ? "is back" : "could not be put back",
                                      before.cursor.x, before.cursor.y) +
                               (before.foreground == nullptr ? ", there was no foreground window before"
                                : foreground                 ? ", the previous foreground window is back in front"
                                                             : ", the previous foreground window is not back in front");
    add_check(live.report, "live", "restore", cursor && foreground ? Verdict::Ok : Verdict::Warn, detail);
}

void check_live(const Exports& dll, Report& report, Observations& seen)
{
    seen.live = true;
    countdown();
    Live live = {dll, report, seen, {}};
    Scene before;
    GetCursorPos(&before.cursor);
    before.foreground = GetForegroundWindow();
    if (!hooks_start()) {
        add_check(report, "live", "hook", Verdict::Fail, "the low-level keyboard and mouse hooks could not be set");
        return;
    }
    if (!open_live_window(live.window)) {
        add_check(report, "live", "window", Verdict::Fail, "the window could not be made: " + error_text(GetLastError()));
        hooks_stop();
        return;
    }
    pump_for(200);
    check_hook(live);
    check_foreground(live);
    check_calling_kevent(live);
    check_typing(live);
    check_holds(live);
    check_cursor_absolute(live);
    check_cursor_relative(live);
    check_click(live);
    check_double_click(live);
    check_cursor_negative(live);
    hooks_stop();
    restore(live, before);
}
