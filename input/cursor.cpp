// Cursor placement relative to a host window, or absolute.
#include <string.h>

#include "input/input.h"
#include "input/position.h"
#include "platform/platform.h"

// Reads the window handle from the host's record; the record may sit at any alignment.
static uint32_t record_window_handle(const void* hostWindow)
{
    uint32_t handle;
    memcpy(&handle, static_cast<const uint8_t*>(hostWindow) + MIMICOR_RECORD_HANDLE_OFFSET, sizeof handle);
    return handle;
}

// Places the cursor absolutely, or activates the host's window and places it relative to the window.
int32_t place_cursor(const void* hostWindow, int32_t x, int32_t y, int32_t mode)
{
    if (mode == MIMICOR_ABSOLUTE) {
        platform_set_cursor(x, y);
        return MIMICOR_OK;
    }
    // Refused rather than read: a null record is the host's mistake, not a crash of ours.
    if (hostWindow == nullptr)
        return MIMICOR_REFUSED;

    const uint32_t window = record_window_handle(hostWindow);
    platform_activate_window(window);
    const Point at = offset(offset(window_corner(window), x, y), MIMICOR_HOST_ORIGIN_X, MIMICOR_HOST_ORIGIN_Y);
    platform_set_cursor(at.x, at.y);
    return MIMICOR_OK;
}
