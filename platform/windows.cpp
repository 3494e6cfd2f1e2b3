// Binds the platform operations to user32 and kernel32. No result is examined.
#include <windows.h>

#include "platform/platform.h"

static_assert(sizeof(WindowRect) == sizeof(RECT), "WindowRect must match RECT");
static_assert(sizeof(HWND) == sizeof(uint32_t), "window handles are 32 bits in this library");

// Sends a key event with no extra information.
void platform_key_event(uint8_t key, uint8_t scanCode, uint32_t flags)
{
    keybd_event(key, scanCode, flags, 0);
}

// Sends a button event; dx and dy carry the point only, no movement flag is set.
void platform_mouse_event(uint32_t flags, int32_t dx, int32_t dy)
{
    mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), 0, 0);
}

// Places the cursor.
void platform_set_cursor(int32_t x, int32_t y)
{
    SetCursorPos(x, y);
}

// Asks for the foreground window.
uint32_t platform_foreground_window()
{
    return reinterpret_cast<uintptr_t>(GetForegroundWindow());
}

// Asks for a window's outer rectangle; on failure the system leaves rect as it was.
void platform_window_rect(uint32_t window, WindowRect* rect)
{
    GetWindowRect(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), reinterpret_cast<RECT*>(rect));
}

// Activates a window of the calling thread.
void platform_activate_window(uint32_t window)
{
    SetActiveWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
}

// Sleeps.
void platform_sleep(uint32_t milliseconds)
{
    Sleep(milliseconds);
}
