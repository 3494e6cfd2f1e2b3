// Mouse button actions at a point relative to the foreground window.
#include "input/input.h"
#include "input/position.h"
#include "platform/platform.h"

// Button events of each action, in order; a 0 ends the list early.
static constexpr uint32_t ACTION_EVENTS[][4] = {
    {LEFT_DOWN},                                  // MIMICOR_LEFT_PRESS
    {LEFT_UP},                                    // MIMICOR_LEFT_RELEASE
    {RIGHT_DOWN},                                 // MIMICOR_RIGHT_PRESS
    {RIGHT_UP},                                   // MIMICOR_RIGHT_RELEASE
    {MIDDLE_DOWN},                                // MIMICOR_MIDDLE_PRESS
    {MIDDLE_UP},                                  // MIMICOR_MIDDLE_RELEASE
    {LEFT_DOWN, LEFT_UP},                         // MIMICOR_LEFT_CLICK
    {RIGHT_DOWN, RIGHT_UP},                       // MIMICOR_RIGHT_CLICK
    {LEFT_DOWN, LEFT_UP, LEFT_DOWN, LEFT_UP},     // MIMICOR_LEFT_DOUBLE_CLICK
    {RIGHT_DOWN, RIGHT_UP, RIGHT_DOWN, RIGHT_UP}, // MIMICOR_RIGHT_DOUBLE_CLICK
};
constexpr int32_t ACTION_COUNT = sizeof ACTION_EVENTS / sizeof ACTION_EVENTS[0];

// Whether an action's events are exactly these, for the checks below.
static constexpr bool events_are(int32_t action, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0)
{
    return ACTION_EVENTS[action][0] == a && ACTION_EVENTS[action][1] == b && ACTION_EVENTS[action][2] == c &&
           ACTION_EVENTS[action][3] == d;
}

// The header's action names pick the rows they describe.
static_assert(MIMICOR_FIRST_ACTION == 0 && ACTION_COUNT == MIMICOR_LAST_ACTION + 1, "one row per action in the header's range");
static_assert(MIMICOR_RIGHT_DOUBLE_CLICK == MIMICOR_LAST_ACTION, "the header names every action");
static_assert(events_are(MIMICOR_LEFT_PRESS, LEFT_DOWN) && events_are(MIMICOR_LEFT_RELEASE, LEFT_UP));
static_assert(events_are(MIMICOR_RIGHT_PRESS, RIGHT_DOWN) && events_are(MIMICOR_RIGHT_RELEASE, RIGHT_UP));
static_assert(events_are(MIMICOR_MIDDLE_PRESS, MIDDLE_DOWN) && events_are(MIMICOR_MIDDLE_RELEASE, MIDDLE_UP));
static_assert(events_are(MIMICOR_LEFT_CLICK, LEFT_DOWN, LEFT_UP) && events_are(MIMICOR_RIGHT_CLICK, RIGHT_DOWN, RIGHT_UP));
static_assert(events_are(MIMICOR_LEFT_DOUBLE_CLICK, LEFT_DOWN, LEFT_UP, LEFT_DOWN, LEFT_UP));
static_assert(events_are(MIMICOR_RIGHT_DOUBLE_CLICK, RIGHT_DOWN, RIGHT_UP, RIGHT_DOWN, RIGHT_UP));

// Places the cursor at the foreground window's corner plus the offsets, then emits the action's events there.
int32_t mouse_action(int32_t action, int32_t offsetX, int32_t offsetY)
{
    if (action < 0 || action >= ACTION_COUNT)
        return MIMICOR_REFUSED;

    const Point at = offset(window_corner(platform_foreground_window()), offsetX, offsetY);
    platform_set_cursor(at.x, at.y);
    for (uint32_t i = 0; i < 4 && ACTION_EVENTS[action][i] != 0; ++i)
        platform_mouse_event(ACTION_EVENTS[action][i], at.x, at.y);
    return MIMICOR_OK;
}
