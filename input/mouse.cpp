// Mouse button actions at a point relative to the foreground window.
#include "input/input.h"
#include "input/normalise.h"
#include "platform/platform.h"

// Button events of each action, in order; a 0 ends the list early.
static const uint32_t ACTION_EVENTS[10][4] = {
    {MOUSEEVENTF_LEFTDOWN},
    {MOUSEEVENTF_LEFTUP},
    {MOUSEEVENTF_RIGHTDOWN},
    {MOUSEEVENTF_RIGHTUP},
    {MOUSEEVENTF_MIDDLEDOWN},
    {MOUSEEVENTF_MIDDLEUP},
    {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
    {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
    {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
    {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
};

// Moves the cursor to the foreground window's corner plus the offsets, then emits the action's events.
int32_t mouse_action(int32_t action, int32_t offsetX, int32_t offsetY)
{
    if (action < 0 || action > 9)
        return -1;

    // Zeroed first: a failed query leaves the origin at (0, 0).
    WindowRect rect = {0, 0, 0, 0};
    platform_window_rect(platform_foreground_window(), &rect);
    const int32_t x = wrap_add(rect.left, offsetX);
    const int32_t y = wrap_add(rect.top, offsetY);

    platform_set_cursor(x, y);
    for (uint32_t i = 0; i < 4 && ACTION_EVENTS[action][i] != 0; ++i)
        platform_mouse_event(ACTION_EVENTS[action][i], x, y);
    return 0;
}
