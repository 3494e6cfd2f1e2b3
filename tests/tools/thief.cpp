// A program that gets in the way of mimicor-check in the middle of its live checks, as
// another program of the user's would. Once the checker's window is in front and its first
// injected key went up (given a key: once an injected press of that key went by), it brings
// a window of its own with an edit box to the front, keeps it there while the checker runs,
// and writes what reached its edit box. With cover, it takes nothing: it lays a topmost window that never becomes
// active over the checker's edit box, where the checker clicks next, the checker's window
// still in front, keeps it on top there, and writes how many button presses reached it.
// With hook:KEY and hook:cover it strikes between the checker's guard and the press itself:
// from inside a low-level hook of its own, set once the checker's window is in front and so
// after the checker's hooks (the hook set last is called first), it takes the front on the
// injected press of KEY, or lays the cover over the edit box on an injected left button press
// there, before the checker's hooks are handed that press. With hook:held it takes the front
// the same way on the first injected key release while an injected button is down, its window
// laid over that button's point, before the checker's hooks are handed that release. With
// none:KEY its hook leaves no window at all in front on the injected press of KEY (it
// activates its window, then none), and it takes the front just after. With hook:like it takes
// the front from inside its hook on the first injected key release, before the hooks after it
// see that release, with a window of the victim's own class.
// Given a window class, it does the same to the test program whose window has that class
// (over the whole window, when it has no edit box).
//   thief RESULT_FILE [KEY | cover | front | hook:KEY | hook:cover | hook:held | hook:like | none:KEY] [CLASS]
// KEY is a letter, A to Z; front takes the front as without a key. The result file says
// "in front: yes" when its window took the front, and "edit box: "...""; with cover, "covered: yes" when its window lay over the
// checker's edit box while the checker's window was in front, and "button presses: N". Its last
// line, "down: none", says that no key or button is down as this process sees it once the
// victim is gone, else "down:" and their codes. Once its keyboard hook is set it sets the event
// mimicor-thief-hooked, for a victim that waits for it.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "desktop/desktop.h"  // pump_for; the thief sets hooks of its own, not the module's

// The key whose injected press the thief waits for (0: the release of any injected key),
// and whether it went by.
static DWORD strike_key = 0;
static volatile bool key_seen = false;

// With hook:held, it strikes on an injected key release while an injected button is down,
// and where that button went down, as the hooks report points.
static bool strike_held = false;
static volatile bool button_down = false;
static POINT button_at = {0, 0};

// With none:KEY, its hook leaves no window in front instead of its own.
static bool leave_none = false;

// The thief's window and its edit box, which the keyboard hook brings to the front itself
// with hook:KEY, hook:held, hook:like and none:KEY; nullptr otherwise.
static HWND hook_window = nullptr, hook_edit = nullptr;

// Brings the thief's window to the front, its edit box focused.
static void take_front(HWND window, HWND edit)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(edit);
}

// Lays the thief's window, centred, over a point.
static void lay_over(HWND window, POINT at)
{
    RECT r;
    GetWindowRect(window, &r);
    SetWindowPos(window, HWND_TOP, at.x - (r.right - r.left) / 2, at.y - (r.bottom - r.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
}

// Whether an injected key event is the one the thief strikes on: the first press of the key,
// without one the first release, or with hook:held the first release while a button is down.
static bool strikes_on(const KBDLLHOOKSTRUCT* k)
{
    const bool up = (k->flags & LLKHF_UP) != 0;
    if (strike_held)
        return up && button_down;
    return strike_key == 0 ? up : k->vkCode == strike_key && !up;
}

// Notes the event it strikes on; with hook:KEY and hook:held, takes the front there and then,
// with none:KEY leaves none in front, before the hooks after it see the event.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && !key_seen && (k->flags & LLKHF_INJECTED) != 0 && strikes_on(k)) {
        if (strike_held)
            lay_over(hook_window, button_at);
        if (hook_window != nullptr)
            take_front(hook_window, hook_edit);
        if (leave_none)
            SetActiveWindow(nullptr);  // this thread's window was in front: now none is
        key_seen = true;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// With hook:held, notes whether an injected button is down, and where it went down.
static LRESULT CALLBACK button_hook(int code, WPARAM message, LPARAM data)
{
    const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && (m->flags & LLMHF_INJECTED) != 0) {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
            button_at = m->pt;
            button_down = true;
        } else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) {
            button_down = false;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// The class of the window it gets in the way of: the checker's live window, or the one given.
static const char* victim_class = "MimicorCheck";

// The checker's live window, once it is there.
static HWND checker_window()
{
    return FindWindowA(victim_class, nullptr);
}

// The keys and buttons down as this process sees them: "none", or their codes.
static std::string keys_down()
{
    std::string down;
    for (int key = 1; key < 255; ++key)
        if (GetAsyncKeyState(key) & 0x8000) {
            char code[8];
            snprintf(code, sizeof code, " 0x%02X", key);
            down += code;
        }
    return down.empty() ? " none" : down;
}

// Writes the result file, what is down last; returns the exit code, 1 when it cannot be written.
static int write_result(const char* path, const char* text)
{
    FILE* result = fopen(path, "w");
    if (result == nullptr)
        return 1;
    fprintf(result, "%sdown:%s\n", text, keys_down().c_str());
    fclose(result);
    return 0;
}

// The button presses that reached the cover.
static uint32_t cover_clicks = 0;

// Counts the cover's button presses (a release alone harms nothing); a click does not activate it.
static LRESULT CALLBACK cover_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
        message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK)
        cover_clicks++;
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcW(window, message, w, l);
}

// With hook:cover, the cover and the box it is laid over on the first injected left button
// press there, and whether it was.
static HWND hook_cover = nullptr, hook_box = nullptr;
static volatile bool cover_laid = false;

// Lays the cover over a rectangle, on top.
static void lay_cover(HWND cover, const RECT& over)
{
    SetWindowPos(cover, HWND_TOPMOST, over.left, over.top, over.right - over.left, over.bottom - over.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Lays the cover over the box on the first injected left button press there, before the hooks
// after it see the press.
static LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data)
{
    const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    RECT box;
    if (code == HC_ACTION && message == WM_LBUTTONDOWN && !cover_laid && (m->flags & LLMHF_INJECTED) != 0 &&
        GetWindowRect(hook_box, &box) && PtInRect(&box, m->pt)) {
        lay_cover(hook_cover, box);
        cover_laid = true;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Keeps a topmost window that never becomes active over the checker's edit box, where its
// next click goes, while the checker runs: back on top whenever the checker's window rose
// above it (with in_hook, from the press its mouse hook laid it there on). Writes whether the
// cover lay over the box with the checker's window in front, and the button presses that reached it. DPI-aware, so that on a scaled monitor the cover sits
// in the coordinates the cursor has: under Wine, a DPI-unaware window at the cursor there
// released the checker's keys when it appeared, and moved the cursor off the point the
// checker set when the cursor left it.
static int cover(HWND checker, const char* result_file, bool in_hook)
{
    SetProcessDPIAware();
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = cover_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    window_class.lpszClassName = L"ThiefCover";
    RegisterClassW(&window_class);
    HWND own = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"ThiefCover", L"cover", WS_POPUP,
                               0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND box = FindWindowExW(checker, nullptr, L"Edit", nullptr);
    if (box == nullptr)
        box = checker;
    hook_cover = own;
    hook_box = box;
    HHOOK hook = in_hook ? SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, GetModuleHandleW(nullptr), 0) : nullptr;
    bool covered = false;
    for (int i = 0; i < 3000 && IsWindow(checker); ++i) {
        RECT under = {0, 0, 0, 0};
        GetWindowRect(box, &under);
        const POINT middle = {(under.left + under.right) / 2, (under.top + under.bottom) / 2};
        if ((!in_hook || cover_laid) && WindowFromPoint(middle) != own)
            lay_cover(own, under);
        covered = covered || (WindowFromPoint(middle) == own && GetForegroundWindow() == checker);
        pump_for(5);
    }
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    pump_for(300);
    DestroyWindow(own);
    char text[64];
    snprintf(text, sizeof text, "covered: %s\nbutton presses: %u\n", covered ? "yes" : "no", cover_clicks);
    return write_result(result_file, text);
}

int main(int argc, char** argv)
{
    if (argc == 4)
        victim_class = argv[3];
    const char* mode = argc >= 3 ? argv[2] : "";
    const bool in_hook = strncmp(mode, "hook:", 5) == 0;
    leave_none = strncmp(mode, "none:", 5) == 0;
    if (in_hook || leave_none)
        mode += 5;
    const bool covering = strcmp(mode, "cover") == 0;
    strike_held = in_hook && strcmp(mode, "held") == 0;
    const bool like = in_hook && strcmp(mode, "like") == 0;
    const bool front = strcmp(mode, "front") == 0 && !in_hook && !leave_none;
    const bool key = mode[0] >= 'A' && mode[0] <= 'Z' && mode[1] == 0;
    if (argc < 2 || argc > 4 || (argc >= 3 && !covering && !front && !key && !strike_held && !like) ||
        (leave_none && !key))
        return 2;
    // With hook:held its window lies over a point as the hooks report it: DPI-aware, as the cover is.
    if (strike_held)
        SetProcessDPIAware();
    // The checker's window comes to the front with its first click. Strike once its first key
    // has gone up, when that check is over whatever the machine's load, or while the key is down.
    HWND checker = nullptr;
    for (int i = 0; i < 400 && (checker == nullptr || GetForegroundWindow() != checker); ++i) {
        Sleep(50);
        checker = checker_window();
    }
    if (covering)
        return cover(checker, argv[1], in_hook);
    // With hook:like, a window class of its own named as the victim's.
    const wchar_t* own_class = L"STATIC";
    wchar_t like_class[64] = L"";
    if (like) {
        MultiByteToWideChar(CP_ACP, 0, victim_class, -1, like_class, 64);
        WNDCLASSW window_class = {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = like_class;
        RegisterClassW(&window_class);
        own_class = like_class;
    }
    HWND own = CreateWindowExW(0, own_class, L"thief", WS_POPUP | WS_BORDER, 700, 400, 400, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 30, own, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (in_hook || leave_none) {
        hook_window = own;
        hook_edit = edit;
    }
    strike_key = key ? static_cast<DWORD>(mode[0]) : 0;
    HHOOK buttons = strike_held ? SetWindowsHookExW(WH_MOUSE_LL, button_hook, GetModuleHandleW(nullptr), 0) : nullptr;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
    // For a victim that waits for it: its hooks are set.
    if (hook != nullptr)
        SetEvent(CreateEventW(nullptr, TRUE, FALSE, L"mimicor-thief-hooked"));
    for (int i = 0; i < 6000 && hook != nullptr && !key_seen; ++i)
        pump_for(5);
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    if (buttons != nullptr)
        UnhookWindowsHookEx(buttons);
    take_front(own, edit);
    bool in_front = false;
    for (int i = 0; i < 50 && !in_front; ++i) {
        pump_for(10);
        in_front = GetForegroundWindow() == own;
    }
    // Whatever the checker sends now would land here, until it is gone.
    for (int i = 0; i < 300 && IsWindow(checker); ++i)
        pump_for(50);
    pump_for(300);
    char typed[128] = "";
    GetWindowTextA(edit, typed, sizeof typed);
    DestroyWindow(own);
    char text[192];
    snprintf(text, sizeof text, "in front: %s\nedit box: \"%s\"\n", in_front ? "yes" : "no", typed);
    return write_result(argv[1], text);
}
