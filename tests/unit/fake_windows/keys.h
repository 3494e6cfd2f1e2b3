// The values of windows.h that the fake one gives mimicor_text.h and its tests: the key
// codes and the MapVirtualKeyExA mode. tests/wine/text_test.cpp checks each against the real windows.h.
#pragma once

#define FAKE_WINDOWS_VALUES(X) \
    X(VK_BACK, 0x08)           \
    X(VK_TAB, 0x09)            \
    X(VK_RETURN, 0x0D)         \
    X(VK_SHIFT, 0x10)          \
    X(VK_ESCAPE, 0x1B)         \
    X(VK_SPACE, 0x20)          \
    X(VK_MULTIPLY, 0x6A)       \
    X(VK_ADD, 0x6B)            \
    X(VK_SUBTRACT, 0x6D)       \
    X(VK_DECIMAL, 0x6E)        \
    X(VK_DIVIDE, 0x6F)         \
    X(VK_OEM_PLUS, 0xBB)       \
    X(VK_OEM_COMMA, 0xBC)      \
    X(VK_OEM_MINUS, 0xBD)      \
    X(VK_OEM_PERIOD, 0xBE)     \
    X(VK_OEM_2, 0xBF)          \
    X(VK_OEM_7, 0xDE)          \
    X(MAPVK_VK_TO_CHAR, 2)
