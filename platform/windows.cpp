// Binds the platform operations to user32 and kernel32. No result is examined:
// a failed call changes nothing in what the input code does next.
#include <windows.h>

#include "platform/platform.h"

static_assert(sizeof(WindowRect) == sizeof(RECT), "WindowRect must match RECT");
static_assert(KEY_DOWN == 0 && KEY_UP == KEYEVENTF_KEYUP, "key flags are the system's");
static_assert(LEFT_DOWN == MOUSEEVENTF_LEFTDOWN && LEFT_UP == MOUSEEVENTF_LEFTUP, "button flags are the system's");
static_assert(RIGHT_DOWN == MOUSEEVENTF_RIGHTDOWN && RIGHT_UP == MOUSEEVENTF_RIGHTUP, "button flags are the system's");
static_assert(MIDDLE_DOWN == MOUSEEVENTF_MIDDLEDOWN && MIDDLE_UP == MOUSEEVENTF_MIDDLEUP, "button flags are the system's");

// The handle type the system takes, from the 32 bits the input code carries. Window handles
// are 32-bit values on 64-bit Windows too, shared across bitness; a 64-bit process widens one
// by sign extension, as Windows does (0x80001234 is 0xFFFFFFFF80001234).
static HWND window_handle(uint32_t window)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(window)));
}

// A key event with no extra information.
void platform_key_event(uint8_t key, uint8_t scanCode, uint32_t flags)
{
    keybd_event(key, scanCode, flags, 0);
}

// A button event; dx and dy carry the point only, since no movement flag is ever set.
void platform_mouse_event(uint32_t flags, int32_t dx, int32_t dy)
{
    mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), 0, 0);
}

// SetCursorPos: the cursor stands at the point when it returns.
void platform_set_cursor(int32_t x, int32_t y)
{
    SetCursorPos(x, y);
}

// GetForegroundWindow, as 32 bits: the handle's upper half is its sign, nothing more.
uint32_t platform_foreground_window()
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
}

// GetWindowRect; on failure the system leaves rect as it was.
void platform_window_rect(uint32_t window, WindowRect* rect)
{
    GetWindowRect(window_handle(window), reinterpret_cast<RECT*>(rect));
}

// SetActiveWindow, which acts only on windows of the calling thread.
void platform_activate_window(uint32_t window)
{
    SetActiveWindow(window_handle(window));
}

// Sleep: the key hold blocks the caller.
void platform_sleep(uint32_t milliseconds)
{
    Sleep(milliseconds);
}
