// Cursor placement relative to a host window, or absolute.
#include <string.h>

#include "input/input.h"
#include "input/normalise.h"
#include "platform/platform.h"

// Fixed distance from a window's outer corner to where the host measures from.
const int32_t HOST_ORIGIN_X = 3;
const int32_t HOST_ORIGIN_Y = 21;

// Reads the window handle from the host's record; the record may sit at any alignment.
static uint32_t record_window_handle(const void* hostWindow)
{
    uint32_t handle;
    memcpy(&handle, static_cast<const uint8_t*>(hostWindow) + RECORD_WINDOW_HANDLE_OFFSET, sizeof handle);
    return handle;
}

// Activates the host's window and places the cursor relative to it, or places it absolutely in mode 1.
int32_t place_cursor(const void* hostWindow, int32_t x, int32_t y, int32_t mode)
{
    if (normalise(mode, 0, 1, 0) == 1) {
        platform_set_cursor(x, y);
        return 0;
    }
    if (hostWindow == nullptr)
        return -1;

    const uint32_t window = record_window_handle(hostWindow);
    platform_activate_window(window);
    // Zeroed first: a failed query leaves the origin at (0, 0).
    WindowRect rect = {0, 0, 0, 0};
    platform_window_rect(window, &rect);
    platform_set_cursor(wrap_add(wrap_add(rect.left, x), HOST_ORIGIN_X),
                        wrap_add(wrap_add(rect.top, y), HOST_ORIGIN_Y));
    return 0;
}
