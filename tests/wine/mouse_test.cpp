// Mouse actions on the real desktop: the mouse cases of the shared table whose
// points lie on a monitor are played over a real foreground window whose outer
// corner is where the case's desktop puts it, on a monitor left of the primary too
// where the desktop has one. A backdrop of the test's own lies under it over the whole
// screen, so that a click beside the window lands on the test's own window too.
#include <stdio.h>

#include <iterator>
#include <string>

#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

// Button messages the window procedure received, in order.
static UINT received[64];
static uint32_t received_count = 0;

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK && received_count < 64)
        received[received_count++] = message;
    return DefWindowProcA(window, message, w, l);
}

// The low-level hook message of a button flag.
static uint32_t hook_message(int32_t flag)
{
    switch (flag) {
    case MOUSEEVENTF_LEFTDOWN: return WM_LBUTTONDOWN;
    case MOUSEEVENTF_LEFTUP: return WM_LBUTTONUP;
    case MOUSEEVENTF_RIGHTDOWN: return WM_RBUTTONDOWN;
    case MOUSEEVENTF_RIGHTUP: return WM_RBUTTONUP;
    case MOUSEEVENTF_MIDDLEDOWN: return WM_MBUTTONDOWN;
    default: return WM_MBUTTONUP;
    }
}

// Whether a case can be seen on this desktop: a foreground window whose corner lies on a
// monitor, and every point on a monitor. Prints why when it cannot.
static bool playable(const Case& c)
{
    if (c.desktop.foreground == 0)
        return skipped(c, "it needs a desktop without a foreground window, and the test's window is in front");
    if (c.desktop.rectFails)
        return skipped(c, "it needs GetWindowRect to fail on the foreground window, which it does not on a real one");
    return on_screen(c, true);
}

// The screen point a case clicks at, or nullptr when it clicks nowhere.
static const POINT* click_point(const Case& c, POINT* at)
{
    for (const Call& call : c.calls)
        if (call.op == Op::Cursor) {
            *at = {call.a, call.b};
            return at;
        }
    return nullptr;
}

// Plays one case over the window, moved to the case's corner, and compares cursor and hook
// events with the calls it expects; the hooks report points as physical ones.
static void play(const Mimicor& mimicor, HWND window, const Case& c)
{
    char before[96];
    snprintf(before, sizeof before, "before the mouse case \"%s\"", c.name);
    guard_batch(nullptr, before);  // still in front: the test takes the front back from no one
    SetWindowPos(window, nullptr, c.desktop.left, c.desktop.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(window);
    const POINT away = parking_point();
    check(move_cursor(away.x, away.y), "%s: the cursor could not be moved away first", c.name);
    RECT rect;
    GetWindowRect(window, &rect);
    check(GetForegroundWindow() == window && rect.left == c.desktop.left && rect.top == c.desktop.top,
          "%s: the window is not in front with its corner at (%ld, %ld)", c.name, c.desktop.left, c.desktop.top);
    hooks_clear();
    POINT point;
    guard_batch(click_point(c, &point), before);
    const int32_t result = mimicor.mevent(c.args[0], c.args[1], c.args[2], c.args[3]);
    pump_for(50);
    check(result == c.result, "%s: result %ld", c.name, static_cast<long>(result));

    POINT expected_cursor = away;
    uint32_t expected = 0;
    bool events_ok = true;
    HookEvent seen[16];
    const uint32_t count = hooks_events(seen, 16);
    for (const Call& call : c.calls) {
        if (call.op == Op::Cursor)
            expected_cursor = {call.a, call.b};
        if (call.op != Op::Mouse)
            continue;
        if (expected < count) {
            const HookEvent& e = seen[expected];
            const POINT at = hook_point({call.b, call.c});
            events_ok = events_ok && !e.key && e.message == hook_message(call.a) && e.point.x == at.x &&
                        e.point.y == at.y && (e.flags & LLMHF_INJECTED) != 0;
        }
        expected++;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    check(cursor.x == expected_cursor.x && cursor.y == expected_cursor.y, "%s: cursor at (%ld, %ld), expected (%ld, %ld)",
          c.name, cursor.x, cursor.y, expected_cursor.x, expected_cursor.y);
    check(count == expected, "%s: the hook saw %u events, expected %u", c.name, count, expected);
    check(events_ok, "%s: button events differ in kind, point or order", c.name);
    if (!events_ok)
        for (uint32_t i = 0; i < count; ++i)
            printf("  seen: message %x at (%ld, %ld), flags %x\n", seen[i].message, seen[i].point.x, seen[i].point.y, seen[i].flags);
}

// A double click delivers the double-click message to a window whose class asks for it.
static void check_double_click(const Mimicor& mimicor, int32_t action, UINT second_down, const char* name)
{
    const POINT away = parking_point();
    move_cursor(away.x, away.y);
    pump_for(GetDoubleClickTime() + 50);  // the double click must not pair with an earlier click
    received_count = 0;
    const POINT at = {DESKTOP.left + 30, DESKTOP.top + 40};
    guard_batch(&at, (std::string("before the ") + name).c_str());
    mimicor.mevent(action, 30, 40, 0);
    pump_for(100);
    const UINT down = second_down - 2, up = second_down - 1;
    const bool ok = received_count == 4 && received[0] == down && received[1] == up && received[2] == second_down &&
                    received[3] == up;
    check(ok, "%s: the window received %u button messages, not down, up, double click, up", name, received_count);
}

int main()
{
    Mimicor mimicor = load_mimicor();
    start_input();
    register_class("MouseBackdrop", DefWindowProcA, 0);
    HWND backdrop = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "MouseBackdrop", "backdrop",
                                    WS_POPUP | WS_VISIBLE, GetSystemMetrics(SM_XVIRTUALSCREEN),
                                    GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                    GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr, GetModuleHandleA(nullptr),
                                    nullptr);
    register_class("MouseTarget", window_procedure, CS_DBLCLKS);
    HWND window = CreateWindowExA(0, "MouseTarget", "target", WS_POPUP | WS_VISIBLE, DESKTOP.left, DESKTOP.top, 400,
                                  300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window);
    pump_for(100);
    RECT rect;
    GetWindowRect(window, &rect);
    check(window != nullptr && GetForegroundWindow() == window && rect.left == DESKTOP.left && rect.top == DESKTOP.top,
          "the target window is in front with its corner at (%ld, %ld)", rect.left, rect.top);

    hooks_clear();
    uint32_t played = 0, elsewhere = 0;
    for (const Case& c : MOUSE_CASES) {
        if (!playable(c))
            continue;
        play(mimicor, window, c);
        played++;
        elsewhere += points_off_primary(c);
    }
    printf("%u of the %u mouse cases played on the real desktop, %u of them left of or above the primary monitor\n",
           played, static_cast<unsigned>(std::size(MOUSE_CASES)), elsewhere);
    check(GetSystemMetrics(SM_XVIRTUALSCREEN) >= 0 || elsewhere > 0,
          "the desktop has a monitor left of the primary, but no case was played there");

    SetWindowPos(window, nullptr, DESKTOP.left, DESKTOP.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(window);

    check_double_click(mimicor, 8, WM_LBUTTONDBLCLK, "left double click");
    check_double_click(mimicor, 9, WM_RBUTTONDBLCLK, "right double click");
    DestroyWindow(window);
    DestroyWindow(backdrop);
    return finish();
}
