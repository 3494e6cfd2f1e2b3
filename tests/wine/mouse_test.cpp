// Mouse actions on the real desktop: the mouse cases of the shared table whose
// points lie on the screen are played over a real foreground window whose outer
// corner is where the table's desktop puts it.
#include <stdio.h>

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

// Whether a case can be seen on this desktop: the table's desktop, and every point on the screen.
static bool playable(const Case& c)
{
    return c.desktop.left == DESKTOP.left && c.desktop.top == DESKTOP.top && !c.desktop.rectFails &&
           points_on_screen(c);
}

// Plays one case and compares cursor and hook events with the calls it expects.
static void play(const Mimicor& mimicor, const Case& c)
{
    check(move_cursor(700, 700), "%s: the cursor could not be moved away first", c.name);
    hooks_clear();
    const int32_t result = mimicor.mevent(c.args[0], c.args[1], c.args[2], c.args[3]);
    pump_for(50);
    check(result == c.result, "%s: result %ld", c.name, static_cast<long>(result));

    POINT expected_cursor = {700, 700};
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
            events_ok = events_ok && !e.key && e.message == hook_message(call.a) && e.point.x == call.b &&
                        e.point.y == call.c && (e.flags & LLMHF_INJECTED) != 0;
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
    move_cursor(700, 700);
    pump_for(GetDoubleClickTime() + 50);  // the double click must not pair with an earlier click
    received_count = 0;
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
    WNDCLASSA window_class = {};
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "MouseTarget";
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(0, "MouseTarget", "target", WS_POPUP | WS_VISIBLE, DESKTOP.left, DESKTOP.top, 400,
                                  300, nullptr, nullptr, window_class.hInstance, nullptr);
    SetForegroundWindow(window);
    pump_for(100);
    RECT rect;
    GetWindowRect(window, &rect);
    check(window != nullptr && GetForegroundWindow() == window && rect.left == DESKTOP.left && rect.top == DESKTOP.top,
          "the target window is in front with its corner at (%ld, %ld)", rect.left, rect.top);

    check(hooks_start(), "the low-level hooks are set");
    uint32_t played = 0;
    for (const Case& c : MOUSE_CASES) {
        if (!playable(c))
            continue;
        play(mimicor, c);
        played++;
    }
    hooks_stop();
    printf("%u mouse cases played on the real desktop\n", played);

    check_double_click(mimicor, 8, WM_LBUTTONDBLCLK, "left double click");
    check_double_click(mimicor, 9, WM_RBUTTONDBLCLK, "right double click");
    DestroyWindow(window);
    return finish();
}
