// Screen points: a window's corner, and offsets from it.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

struct Point {
    int32_t x;
    int32_t y;
};

// The outer top-left corner of a window; (0, 0) when the query fails, as the rectangle starts zeroed.
inline Point window_corner(uint32_t window)
{
    WindowRect rect = {0, 0, 0, 0};
    platform_window_rect(window, &rect);
    return {rect.left, rect.top};
}

// The point moved by (dx, dy), each coordinate modulo 2^32 as the platform's 32-bit arithmetic does.
inline Point offset(Point point, int32_t dx, int32_t dy)
{
    return {static_cast<int32_t>(static_cast<uint32_t>(point.x) + static_cast<uint32_t>(dx)),
            static_cast<int32_t>(static_cast<uint32_t>(point.y) + static_cast<uint32_t>(dy))};
}
