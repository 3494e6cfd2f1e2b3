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
// there, before the checker's hooks are handed that press.
// Given a window class, it does the same to the test program whose window has that class
// (over the whole window, when it has no edit box).
//   thief RESULT_FILE [KEY | cover | front | hook:KEY | hook:cover] [CLASS]
// KEY is a letter, A to Z; front takes the front as without a key. The result file says
// "in front: yes" when its window took the front, and "edit box: "...""; with cover, "covered: yes" when its window lay over the
// checker's edit box while the checker's window was in front, and "button presses: N".
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "desktop/desktop.h"  // pump_for; the thief sets hooks of its own, not the module's

// The key whose injected press the thief waits for (0: the release of any injected key),
// and whether it went by.
static DWORD strike_key = 0;
static volatile bool key_seen = false;

// The thief's window and its edit box, which the keyboard hook brings to the front itself
// with hook:KEY; nullptr otherwise.
static HWND hook_window = nullptr, hook_edit = nullptr;

// Brings the thief's window to the front, its edit box focused.
static void take_front(HWND window, HWND edit)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(edit);
}

// Notes the first injected press of the key, or without one the first injected release; with
// hook:KEY, takes the front there and then, before the hooks after it see the press.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool up = (k->flags & LLKHF_UP) != 0;
    if (code == HC_ACTION && !key_seen && (k->flags & LLKHF_INJECTED) != 0 &&
        (strike_key == 0 ? up : k->vkCode == strike_key && !up)) {
        if (hook_window != nullptr)
            take_front(hook_window, hook_edit);
        key_seen = true;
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

// Writes the result file; returns the exit code, 1 when it cannot be written.
static int write_result(const char* path, const char* text)
{
    FILE* result = fopen(path, "w");
    if (result == nullptr)
        return 1;
    fputs(text, result);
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
    if (in_hook)
        mode += 5;
    const bool covering = strcmp(mode, "cover") == 0;
    const bool front = strcmp(mode, "front") == 0 && !in_hook;
    const bool key = mode[0] >= 'A' && mode[0] <= 'Z' && mode[1] == 0;
    if (argc < 2 || argc > 4 || (argc >= 3 && !covering && !front && !key))
        return 2;
    // The checker's window comes to the front with its first click. Strike once its first key
    // has gone up, when that check is over whatever the machine's load, or while the key is down.
    HWND checker = nullptr;
    for (int i = 0; i < 400 && (checker == nullptr || GetForegroundWindow() != checker); ++i) {
        Sleep(50);
        checker = checker_window();
    }
    if (covering)
        return cover(checker, argv[1], in_hook);
    HWND own = CreateWindowExW(0, L"STATIC", L"thief", WS_POPUP | WS_BORDER, 700, 400, 400, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 30, own, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (in_hook) {
        hook_window = own;
        hook_edit = edit;
    }
    strike_key = key ? static_cast<DWORD>(mode[0]) : 0;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
    for (int i = 0; i < 6000 && hook != nullptr && !key_seen; ++i)
        pump_for(5);
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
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
