// Which key codes a low-level keyboard hook may report for a key sent: a portable rule, so
// that the native tests pin it as exactly as the Windows tests use it.
#pragma once

#include <stdint.h>

// The generic modifiers and their left-hand keys, as winuser.h numbers them.
const uint32_t KEY_SHIFT = 0x10, KEY_CONTROL = 0x11, KEY_MENU = 0x12;
const uint32_t KEY_LEFT_SHIFT = 0xA0, KEY_LEFT_CONTROL = 0xA2, KEY_LEFT_MENU = 0xA4;

// Whether a key code the hooks reported is the key code sent: the same code, or for
// VK_SHIFT, VK_CONTROL and VK_MENU their left-hand key (VK_LSHIFT, VK_LCONTROL, VK_LMENU),
// which Windows reports for the generic one; Wine before 10 reports the generic code.
inline bool hook_key_is(uint32_t reported, uint32_t sent)
{
    const uint32_t left = sent == KEY_SHIFT     ? KEY_LEFT_SHIFT
                        : sent == KEY_CONTROL   ? KEY_LEFT_CONTROL
                        : sent == KEY_MENU      ? KEY_LEFT_MENU
                                                : sent;
    return reported == sent || reported == left;
}
