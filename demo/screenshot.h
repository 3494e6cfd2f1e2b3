// Screenshots of the virtual display.
#pragma once

#include <windows.h>

// Saves the screen area as a PNG file; false when it cannot be written.
bool save_screenshot(const RECT& area, const char* path);
