// The library's three exports: Win32 API calling convention, four 32-bit arguments each.
// Mimicor.def gives them their decorated names and ordinals.
#include <stdint.h>

#include "input/input.h"

// Presses a key or a two-key combination for 50 ms.
extern "C" int32_t __stdcall kevent(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode)
{
    return press_keys(firstKey, scanCode, secondKey, mode);
}

// Performs a mouse button action relative to the foreground window; reserved is ignored.
extern "C" int32_t __stdcall mevent(int32_t action, int32_t offsetX, int32_t offsetY, int32_t reserved)
{
    (void)reserved;
    return mouse_action(action, offsetX, offsetY);
}

// Places the cursor relative to the host's window, or absolutely.
extern "C" int32_t __stdcall mspos(const void* hostWindow, int32_t x, int32_t y, int32_t mode)
{
    return place_cursor(hostWindow, x, y, mode);
}
