// Just enough of windows.h for mimicor_text.h on this machine. The keyboard layout is a
// table that a test sets: VkKeyScanA, GetKeyboardLayout and MapVirtualKeyExA answer from
// it, as Windows answers from the calling thread's layout. The window functions find no
// window and Sleep returns at once.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keys.h"

typedef int32_t BOOL, LONG;
typedef uint32_t DWORD, UINT;
typedef int16_t SHORT;
typedef void* HWND;
typedef void* HKL;
typedef struct {
    LONG x, y;
} POINT;
typedef struct {
    LONG left, top, right, bottom;
} RECT;

#define FAKE_WINDOWS_VALUE(name, value) name = value,
enum : uint32_t { FAKE_WINDOWS_VALUES(FAKE_WINDOWS_VALUE) };
#undef FAKE_WINDOWS_VALUE

// A keyboard layout as the three functions give it.
struct FakeLayout {
    HKL handle;          // what GetKeyboardLayout gives
    SHORT scan[128];     // VkKeyScanA's answer for each ASCII character
    UINT character[256]; // MapVirtualKeyExA(key, MAPVK_VK_TO_CHAR, handle) for each key code
};

// The calling thread's layout.
extern const FakeLayout* fake_layout;

// The layout's key and shift state for character; -1 for no key.
inline SHORT VkKeyScanA(char character)
{
    return static_cast<unsigned char>(character) < 128 ? fake_layout->scan[static_cast<unsigned char>(character)] : -1;
}

// The calling thread's layout (thread 0); no layout for any other thread.
inline HKL GetKeyboardLayout(DWORD thread)
{
    return thread == 0 ? fake_layout->handle : nullptr;
}

// The character of key in the layout named; 0 for any other mode or layout, as for a key that gives none.
inline UINT MapVirtualKeyExA(UINT key, UINT mode, HKL layout)
{
    if (mode != MAPVK_VK_TO_CHAR || layout != fake_layout->handle || key > 255)
        return 0;
    return fake_layout->character[key];
}

// No window is in front.
inline HWND GetForegroundWindow()
{
    return nullptr;
}

// No window has a rectangle.
inline BOOL GetWindowRect(HWND, RECT*)
{
    return 0;
}

// Returns at once.
inline void Sleep(DWORD)
{
}
