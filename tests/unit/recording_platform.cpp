// The platform operations bound to the recorder: each call is logged, and
// queries are answered from the scripted desktop.
#include "platform/platform.h"
#include "tests/cases/recorder.h"

void platform_key_event(uint8_t key, uint8_t scanCode, uint32_t flags)
{
    record({Op::Key, key, scanCode, static_cast<int32_t>(flags)});
}

void platform_mouse_event(uint32_t flags, int32_t dx, int32_t dy)
{
    record({Op::Mouse, static_cast<int32_t>(flags), dx, dy});
}

void platform_set_cursor(int32_t x, int32_t y)
{
    record({Op::Cursor, x, y, 0});
}

uint32_t platform_foreground_window()
{
    return answer_foreground();
}

void platform_window_rect(uint32_t window, WindowRect* rect)
{
    int32_t fields[4];
    if (answer_rect(window, 0, fields))
        *rect = {fields[0], fields[1], fields[2], fields[3]};
}

void platform_activate_window(uint32_t window)
{
    record({Op::Activate, static_cast<int32_t>(window), 0, 0});
}

void platform_sleep(uint32_t milliseconds)
{
    record({Op::Sleep, static_cast<int32_t>(milliseconds), 0, 0});
}
