// mimicor_text.h under Wine: the keys it sends for each character, the text it refuses,
// text typed into a real edit control, a held click on a window that is not in front,
// and the README's drag recipe selecting text in that edit control.
#include "tests/wine/harness.h"

#include "include/mimicor_text.h"
#include "readme/drag_recipe.h"
#include "tests/cases/text.h"
#include "tests/unit/fake_windows/keys.h"

#include <stdio.h>

#include <string>
#include <vector>

// The native tests' fake windows.h gives the real one's values.
#define SAME_AS_WINDOWS(name, value) static_assert(name == (value), #name);
FAKE_WINDOWS_VALUES(SAME_AS_WINDOWS)
#undef SAME_AS_WINDOWS

// The layout every table of tests/cases/text.h is written for: the US one, for US English.
static const uintptr_t US_LAYOUT = 0x04090409;

// The shared rows' calls, each character alone and all in one text, through a recording kevent.
static void check_keys()
{
    char why[160] = "";
    for (const KeyCase& c : US_KEYS)
        check(types_key(c, why, sizeof why), "%s", why);
    check(types_all_keys(why, sizeof why), "%s", why);
}

// The shared rows' first untypable character, and that mimicor_type_text then types nothing.
static void check_untypable()
{
    for (const UntypableCase& c : US_UNTYPABLE) {
        char why[160] = "";
        check(refuses_as(c, why, sizeof why), "%s", why);
    }
}

// Each shared text is typed with exactly its calls, in order, through a recording kevent.
static void check_typed_calls()
{
    for (const TypedCase& c : US_TYPED) {
        char why[160] = "";
        check(types_row(c, why, sizeof why), "%s", why);
    }
}

// The test's windows live on a thread of their own that handles their messages while
// the main thread clicks, so a press can bring them to the front as it would a host's.
struct ButtonMessage {
    UINT message;
    LONG time;
    POINT point;  // client coordinates
};
static CRITICAL_SECTION messages_lock;
static std::vector<ButtonMessage> messages;
static HWND target, front, edit;
static const RECT TARGET = {100, 100, 500, 400}, FRONT = {700, 100, 1000, 300}, EDIT = {100, 500, 700, 540};
static const char EDIT_TEXT[] = "The quick brown fox jumps over the lazy dog";

// Keeps every button message of the target with its message time and point.
static LRESULT CALLBACK target_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) {
        EnterCriticalSection(&messages_lock);
        messages.push_back({message, GetMessageTime(), {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))}});
        LeaveCriticalSection(&messages_lock);
    }
    return DefWindowProcA(window, message, w, l);
}

// A visible top-level popup window of a class, at r on the screen.
static HWND popup(const char* window_class, const char* text, const RECT& r, DWORD style)
{
    return CreateWindowExA(0, window_class, text, WS_POPUP | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Makes the target, the front window and the edit control, then handles their messages until WM_QUIT.
static DWORD WINAPI windows_main(void* ready)
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = target_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "HeldTarget";
    RegisterClassA(&window_class);
    target = popup("HeldTarget", "target", TARGET, 0);
    front = popup("STATIC", "front", FRONT, WS_BORDER);
    edit = popup("EDIT", EDIT_TEXT, EDIT, WS_BORDER | ES_LEFT);
    // Painted before the clicks begin: at a high DPI the first paint loads scaled fonts, and
    // a thread busy with it would take a click only after the test has looked.
    for (HWND window : {target, front, edit})
        UpdateWindow(window);
    SetEvent(static_cast<HANDLE>(ready));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// Puts the front window in front and the cursor away from every window.
static bool reset_desktop()
{
    const POINT away = parking_point();
    move_cursor(away.x, away.y);
    SetForegroundWindow(front);
    for (int i = 0; i < 50 && GetForegroundWindow() != front; ++i)
        Sleep(10);
    Sleep(50);
    EnterCriticalSection(&messages_lock);
    messages.clear();
    LeaveCriticalSection(&messages_lock);
    return GetForegroundWindow() == front;
}

// The target's button messages so far.
static std::vector<ButtonMessage> received()
{
    EnterCriticalSection(&messages_lock);
    std::vector<ButtonMessage> copy = messages;
    LeaveCriticalSection(&messages_lock);
    return copy;
}

// Waits until done() holds or ten seconds passed, then a little longer for anything late:
// the windows' thread takes its input when it gets to it, and a scaled window on a busy
// machine repaints slowly.
template <typename Done>
static void wait_until(Done done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        Sleep(10);
    Sleep(50);
}

// The edit control's selection, as its own thread reports it once it has taken its input.
static void selection(DWORD* start, DWORD* end)
{
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

struct HeldCase {
    const char* name;
    int32_t button;
    int32_t milliseconds;
    UINT down, up;
};

static const HeldCase HELD_CASES[] = {
    {"left, 40 ms", MIMICOR_BUTTON_LEFT, 40, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {"right, 25 ms", MIMICOR_BUTTON_RIGHT, 25, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {"middle, 60 ms", MIMICOR_BUTTON_MIDDLE, 60, WM_MBUTTONDOWN, WM_MBUTTONUP},
    {"left, no wait", MIMICOR_BUTTON_LEFT, 0, WM_LBUTTONDOWN, WM_LBUTTONUP},
};

// A point on the target, given as offsets from the front window: the press brings the
// target to the front, and the release must still land on the same point.
static void check_held_clicks(const Mimicor& mimicor)
{
    const POINT client = {200, 150};
    const int32_t offset_x = TARGET.left + client.x - FRONT.left, offset_y = TARGET.top + client.y - FRONT.top;
    const POINT at = {TARGET.left + client.x, TARGET.top + client.y};
    for (const HeldCase& c : HELD_CASES) {
        const std::string before = std::string("before the held click \"") + c.name + "\"";
        guard_batch(nullptr, before.c_str());
        check(reset_desktop(), "%s: the front window is not in front", c.name);
        guard_batch(&at, before.c_str());
        const int32_t result = mimicor_click_held(mimicor.mevent, c.button, offset_x, offset_y, c.milliseconds);
        wait_until([] { return received().size() >= 2; });
        const std::vector<ButtonMessage> seen = received();
        check(result == MIMICOR_OK, "%s: result %ld", c.name, static_cast<long>(result));
        check(GetForegroundWindow() == target, "%s: the press did not bring the target to the front", c.name);
        const bool both = seen.size() == 2 && seen[0].message == c.down && seen[1].message == c.up;
        check(both, "%s: the target received %u button messages, not down and up", c.name,
              static_cast<unsigned>(seen.size()));
        if (!both)
            continue;
        const LONG held = seen[1].time - seen[0].time;
        check(held >= c.milliseconds, "%s: up came %ld ms after down", c.name, static_cast<long>(held));
        for (const ButtonMessage& m : seen)
            check(m.point.x == client.x && m.point.y == client.y, "%s: message %x at (%ld, %ld), expected (%ld, %ld)",
                  c.name, m.message, m.point.x, m.point.y, client.x, client.y);
    }
}

struct RefusedCase {
    const char* name;
    int32_t button, milliseconds;
};

static const RefusedCase REFUSED_CASES[] = {
    {"button 3", 3, 40},
    {"button -1", -1, 40},
    {"button 0x100 (low byte 0)", 0x100, 40},
    {"a negative time", MIMICOR_BUTTON_LEFT, -1},
};

// Refused calls return MIMICOR_REFUSED and nothing reaches the target, not even the cursor.
static void check_refused(const Mimicor& mimicor)
{
    const POINT at = {FRONT.left - 400, FRONT.top + 150};
    for (const RefusedCase& c : REFUSED_CASES) {
        const std::string before = std::string("before the refused click \"") + c.name + "\"";
        guard_batch(nullptr, before.c_str());
        check(reset_desktop(), "%s: the front window is not in front", c.name);
        guard_batch(&at, before.c_str());
        const int32_t result = mimicor_click_held(mimicor.mevent, c.button, -400, 150, c.milliseconds);
        Sleep(100);
        POINT cursor;
        GetCursorPos(&cursor);
        const POINT away = parking_point();
        check(result == MIMICOR_REFUSED && received().empty() && cursor.x == away.x && cursor.y == away.y,
              "%s: result %ld, %u messages, cursor at (%ld, %ld)", c.name, static_cast<long>(result),
              static_cast<unsigned>(received().size()), cursor.x, cursor.y);
    }
}

// The screen point just inside the left edge of a character of the edit control.
static POINT character_point(uint32_t index)
{
    const LRESULT position = SendMessageA(edit, EM_POSFROMCHAR, index, 0);
    POINT point = {static_cast<short>(LOWORD(position)) + 1, static_cast<short>(HIWORD(position)) + 5};
    ClientToScreen(edit, &point);
    return point;
}

struct DragCase {
    const char* name;
    uint32_t from, to;  // character indexes
    int steps;
};

static const DragCase DRAG_CASES[] = {
    {"forwards, 10 steps", 4, 19, 10},
    {"backwards, 5 steps", 35, 10, 5},
    {"one step", 0, 3, 1},
};

// How often a drag is played while moves that no program injected came during it.
static const int DRAG_ATTEMPTS = 5;

// The README's drag, from a window that is not in front, selects exactly the characters
// between the points. The edit control ends its selection at the last move before the
// release. Under Wine, on a busy scaled display, the X server hands placements of the cursor
// back late, as moves that no program injected, and one at an earlier step can land just
// before the release: a drag that falls short while such moves came is played again, as
// after a hand on the mouse. (On Windows a placement comes back as no move at all.)
static void check_drag(const Mimicor& mimicor)
{
    for (const DragCase& c : DRAG_CASES) {
        const std::string before = std::string("before the drag \"") + c.name + "\"";
        const uint32_t low = c.from < c.to ? c.from : c.to, high = c.from < c.to ? c.to : c.from;
        DWORD start = 0, end = 0;
        for (int attempt = 1;; ++attempt) {
            guard_batch(nullptr, before.c_str());
            check(reset_desktop(), "%s: the front window is not in front", c.name);
            SendMessageA(edit, EM_SETSEL, 0, 0);
            const POINT from = character_point(c.from), to = character_point(c.to);
            guard_batch(&from, before.c_str());
            guard_batch(&to, before.c_str());
            hooks_clear();
            drag(mimicor.mevent, mimicor.mspos, from, to, c.steps);
            wait_until([&] {
                selection(&start, &end);
                return start == low && end == high;
            });
            selection(&start, &end);
            const uint32_t handed_back = hooks_uninjected_moves();
            if ((start == low && end == high) || handed_back == 0 || attempt == DRAG_ATTEMPTS)
                break;
            printf("%s: selected %lu..%lu while %u moves that no program injected came; played again\n", c.name,
                   start, end, handed_back);
        }
        check(GetForegroundWindow() == edit, "%s: the press did not bring the edit control to the front", c.name);
        check(start == low && end == high, "%s: selected %lu..%lu, expected %u..%u", c.name, start, end, low, high);
    }
}

// The edit control's text, as its own thread gives it.
static std::string edit_text()
{
    char text[128] = "";
    SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Each shared text, typed through the real kevent into the empty edit control in front,
// reads back as itself, or as nothing when it is untypable.
static void check_typed_into_edit(const Mimicor& mimicor)
{
    for (const TypedCase& c : US_TYPED) {
        const std::string before = std::string("before typing \"") + c.text + "\"";
        guard_batch(nullptr, before.c_str());
        SetForegroundWindow(edit);
        wait_until([] { return GetForegroundWindow() == edit; });
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        guard_batch(nullptr, before.c_str());
        const int32_t typed = mimicor_type_text(mimicor.kevent, c.text);
        const std::string expected = c.calls.empty() ? "" : c.text;
        wait_until([&] { return edit_text() == expected; });
        const std::string read = edit_text();
        check(GetForegroundWindow() == edit, "\"%s\": the edit control is not in front", c.text);
        check(typed == static_cast<int32_t>(c.calls.size()) && read == expected,
              "\"%s\": typed %ld, the edit control reads \"%s\"", c.text, static_cast<long>(typed), read.c_str());
    }
}

int main()
{
    // Every key table of tests/cases/text.h is a US layout's: on another, its rows would not hold.
    const uintptr_t layout = reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));
    check(layout == US_LAYOUT, "the keyboard layout is %08lx, not the US one (%08lx)",
          static_cast<unsigned long>(layout), static_cast<unsigned long>(US_LAYOUT));
    if (layout != US_LAYOUT)
        return finish();
    check_keys();
    check_untypable();
    check_typed_calls();

    Mimicor mimicor = load_mimicor();
    start_input();
    InitializeCriticalSection(&messages_lock);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD thread_id;
    HANDLE thread = CreateThread(nullptr, 0, windows_main, ready, 0, &thread_id);
    WaitForSingleObject(ready, INFINITE);
    check(target != nullptr && front != nullptr && edit != nullptr, "the test's windows exist");
    SetForegroundWindow(front);  // the test's windows take the front once, before its first batch
    wait_until([] { return GetForegroundWindow() == front; });

    check_held_clicks(mimicor);
    check_refused(mimicor);
    check_drag(mimicor);
    check_typed_into_edit(mimicor);

    PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    return finish();
}
