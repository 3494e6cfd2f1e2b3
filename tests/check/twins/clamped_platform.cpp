// The platform operations of Mimicor.dll, but the cursor is never placed at a negative
// coordinate: the fault of a DLL that clamps every point to the primary monitor's quadrant.
#define platform_set_cursor unclamped_set_cursor
#include "platform/windows.cpp"
#undef platform_set_cursor

// Moves the cursor to the point, each negative coordinate raised to 0.
void platform_set_cursor(int32_t x, int32_t y)
{
    unclamped_set_cursor(x < 0 ? 0 : x, y < 0 ? 0 : y);
}
