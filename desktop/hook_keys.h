// What the low-level hooks report, read by portable rules, so that the native tests pin them
// as exactly as mimicor-check and the Windows tests use them: which key codes a hook may
// report for a key sent, which events are a hand on the keyboard or mouse, and which are
// presses a program sent.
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

// The hooks' flags and the button messages, as winuser.h numbers them.
const uint32_t HOOK_KEY_UP = 0x80, HOOK_KEY_INJECTED = 0x10, HOOK_MOUSE_INJECTED = 0x01;
const uint32_t MESSAGE_LEFT_DOWN = 0x201, MESSAGE_RIGHT_DOWN = 0x204, MESSAGE_MIDDLE_DOWN = 0x207;

// Whether a hooked key or button event is a press that no program sent: someone at the
// keyboard or mouse. A lone release is not: it ends a press from before the hooks started,
// and Wine 10 reports one when another window takes the front. Moves never count.
inline bool hook_event_is_user_press(bool key, uint32_t message, uint32_t flags)
{
    if (key)
        return (flags & (HOOK_KEY_INJECTED | HOOK_KEY_UP)) == 0;
    return (flags & HOOK_MOUSE_INJECTED) == 0 &&
           (message == MESSAGE_LEFT_DOWN || message == MESSAGE_RIGHT_DOWN || message == MESSAGE_MIDDLE_DOWN);
}

// Whether a hooked key or button event is a press that a program sent (injected), the kind the
// hooks judge by where it lands. Releases never are: one without its press harms nothing.
inline bool hook_event_is_injected_press(bool key, uint32_t message, uint32_t flags)
{
    if (key)
        return (flags & (HOOK_KEY_INJECTED | HOOK_KEY_UP)) == HOOK_KEY_INJECTED;
    return (flags & HOOK_MOUSE_INJECTED) != 0 &&
           (message == MESSAGE_LEFT_DOWN || message == MESSAGE_RIGHT_DOWN || message == MESSAGE_MIDDLE_DOWN);
}
