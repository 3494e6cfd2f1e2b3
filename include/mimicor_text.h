/*
 * mimicor_text.h: typing text and holding a click, for hosts of Mimicor.dll.
 * Header-only C89, also valid C++: every function is static and works through
 * the exports it is given, so the DLL itself stays as it is. Includes windows.h.
 *
 *     if (mimicor_text_untypable(text) == -1)
 *         mimicor_type_text(kevent, text);      50 ms a character
 *     mimicor_click_held(mevent, MIMICOR_BUTTON_LEFT, 10, 20, 40);
 */
#ifndef MIMICOR_TEXT_H
#define MIMICOR_TEXT_H

#include <windows.h>

#include "mimicor.h"

/* Static functions a program may leave unused without a warning. */
#if defined(__GNUC__)
#define MIMICOR_TEXT_FUNCTION static __inline__
#elif defined(_MSC_VER)
#define MIMICOR_TEXT_FUNCTION static __inline
#else
#define MIMICOR_TEXT_FUNCTION static
#endif

/* Screen points wrap modulo 2^32, as the DLL's sums do. */
typedef unsigned int MimicorUInt32;
typedef char MimicorUInt32MustBe32Bits[sizeof(MimicorUInt32) == 4 ? 1 : -1];

/* The shift state in the high byte of mimicor_text_key's result. */
#define MIMICOR_TEXT_SHIFT 1

/* The longest text whose count fits the result; its next character counts as untypable. */
#define MIMICOR_TEXT_MAX_LENGTH 0x7FFFFFFFu

/* mimicor_click_held: the buttons. */
#define MIMICOR_BUTTON_LEFT 0
#define MIMICOR_BUTTON_RIGHT 1
#define MIMICOR_BUTTON_MIDDLE 2

/* The keypad's operator keys fit kevent, where the main keyboard's punctuation (186 and up) does not. */
typedef char MimicorKeypadKeysMustFitKevent[VK_MULTIPLY >= MIMICOR_FIRST_KEY && VK_DIVIDE <= MIMICOR_LAST_KEY ? 1 : -1];

/* The keypad key that types character alone with layout, or -1 when none does. The layout
   says what each key gives (a German keypad's decimal key gives ','); MAPVK_VK_TO_CHAR,
   unlike ToUnicode, leaves the dead-key state as it is. */
MIMICOR_TEXT_FUNCTION MimicorInt32 mimicor_text_keypad_key(char character, HKL layout)
{
    static const MimicorUInt32 keys[] = {VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE};
    MimicorUInt32 i;
    if (character == '\0')
        return -1; /* 0 is the answer for a key that gives no character */
    for (i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        if (MapVirtualKeyExA(keys[i], MAPVK_VK_TO_CHAR, layout) == (unsigned char)character)
            return (MimicorInt32)keys[i];
    return -1;
}

/* The key that types character with the calling thread's layout: the key code in the low
   byte, MIMICOR_TEXT_SHIFT in the high byte when Shift goes with it; -1 when kevent cannot
   type it (not ASCII, or neither a main key with a code in 3..123 and no modifier but
   Shift nor a keypad key gives it). The main key wins; the keypad is asked only when it
   does not fit. '\n' is Enter and '\t' is Tab. */
MIMICOR_TEXT_FUNCTION MimicorInt32 mimicor_text_key(char character)
{
    MimicorUInt32 scan, key, shift;
    if (character == '\n')
        return VK_RETURN; /* the layout gives Ctrl+Enter */
    if (character == '\t')
        return VK_TAB;
    if ((unsigned char)character > 127)
        return -1;
    scan = (unsigned short)VkKeyScanA(character); /* 0xFFFF when no key types it */
    key = scan & 0xFFu;
    shift = scan >> 8;
    if (key < MIMICOR_FIRST_KEY || key > MIMICOR_LAST_KEY || (shift != 0 && shift != MIMICOR_TEXT_SHIFT))
        return mimicor_text_keypad_key(character, GetKeyboardLayout(0)); /* VkKeyScanA's layout */
    return (MimicorInt32)scan;
}

/* The index of the first character of text that mimicor_type_text cannot type, or -1
   when it can type all of it. A null text is empty. */
MIMICOR_TEXT_FUNCTION MimicorInt32 mimicor_text_untypable(const char* text)
{
    MimicorUInt32 i;
    if (text == NULL)
        return -1;
    for (i = 0; text[i] != '\0'; ++i)
        if (i == MIMICOR_TEXT_MAX_LENGTH || mimicor_text_key(text[i]) == -1)
            return (MimicorInt32)i;
    return -1;
}

/* Types text through kevent, each character as one key or as Shift and a key, 50 ms each.
   Returns the number of characters typed: all of them, or 0 when mimicor_text_untypable
   finds one that cannot be typed, in which case nothing is sent. */
MIMICOR_TEXT_FUNCTION MimicorInt32 mimicor_type_text(MimicorKeventFn keventFn, const char* text)
{
    MimicorUInt32 i;
    MimicorInt32 key;
    if (text == NULL || mimicor_text_untypable(text) != -1)
        return 0;
    for (i = 0; text[i] != '\0'; ++i) {
        key = mimicor_text_key(text[i]);
        if (key >> 8 == MIMICOR_TEXT_SHIFT)
            keventFn(VK_SHIFT, 0, key & 0xFF, MIMICOR_TWO_KEYS);
        else
            keventFn(key, 0, 0, MIMICOR_ONE_KEY);
    }
    return (MimicorInt32)i;
}

/* The outer top-left corner of the foreground window, from which mevent measures its
   offsets; (0, 0) when there is no foreground window, as in the DLL. */
MIMICOR_TEXT_FUNCTION POINT mimicor_foreground_corner(void)
{
    POINT corner;
    RECT outer;
    HWND front = GetForegroundWindow();
    corner.x = 0;
    corner.y = 0;
    if (front != NULL && GetWindowRect(front, &outer)) {
        corner.x = outer.left;
        corner.y = outer.top;
    }
    return corner;
}

/* Presses button at offsetX, offsetY from the foreground window's outer corner, holds it
   for milliseconds (this thread sleeps) and releases it at the same screen point.
   Returns MIMICOR_OK, or MIMICOR_REFUSED for an unknown button or a negative time,
   in which case nothing happens. */
MIMICOR_TEXT_FUNCTION MimicorInt32 mimicor_click_held(MimicorMeventFn meventFn, MimicorInt32 button,
                                                      MimicorInt32 offsetX, MimicorInt32 offsetY,
                                                      MimicorInt32 milliseconds)
{
    MimicorInt32 press, release;
    MimicorUInt32 x, y;
    POINT corner;
    switch (button) {
    case MIMICOR_BUTTON_LEFT:
        press = MIMICOR_LEFT_PRESS;
        release = MIMICOR_LEFT_RELEASE;
        break;
    case MIMICOR_BUTTON_RIGHT:
        press = MIMICOR_RIGHT_PRESS;
        release = MIMICOR_RIGHT_RELEASE;
        break;
    case MIMICOR_BUTTON_MIDDLE:
        press = MIMICOR_MIDDLE_PRESS;
        release = MIMICOR_MIDDLE_RELEASE;
        break;
    default:
        return MIMICOR_REFUSED;
    }
    if (milliseconds < 0)
        return MIMICOR_REFUSED;
    corner = mimicor_foreground_corner();
    x = (MimicorUInt32)corner.x + (MimicorUInt32)offsetX;
    y = (MimicorUInt32)corner.y + (MimicorUInt32)offsetY;
    meventFn(press, offsetX, offsetY, 0);
    Sleep((DWORD)milliseconds);
    /* The press may have brought another window to the front: measure from that one. */
    corner = mimicor_foreground_corner();
    meventFn(release, (MimicorInt32)(x - (MimicorUInt32)corner.x), (MimicorInt32)(y - (MimicorUInt32)corner.y), 0);
    return MIMICOR_OK;
}

#endif
