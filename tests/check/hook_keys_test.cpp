// Which key code a low-level hook may report for a key sent: exactly the code, or for a
// generic modifier its left-hand key, and nothing else; and which hooked events are a hand
// on the keyboard or mouse (presses that no program sent), and which are presses a program
// sent, which the hooks judge by where they land.
#include <gtest/gtest.h>

#include "desktop/hook_keys.h"

TEST(HookKeys, AGenericModifierMayComeAsItsLeftHandKeyAndNothingElse)
{
    const struct {
        uint32_t reported, sent;
        bool same;
    } rows[] = {
        {0x41, 0x41, true},   {0x42, 0x41, false},  {0x10, 0x10, true},  {0xA0, 0x10, true},  {0xA1, 0x10, false},
        {0x11, 0x10, false},  {0x11, 0x11, true},   {0xA2, 0x11, true},  {0xA3, 0x11, false}, {0x12, 0x12, true},
        {0xA4, 0x12, true},   {0xA5, 0x12, false},  {0xA0, 0x41, false}, {0x10, 0xA0, false}, {0xA0, 0xA0, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(hook_key_is(row.reported, row.sent), row.same) << std::hex << row.reported << " for " << row.sent;
}

TEST(HookKeys, OnlyAPressNoProgramSentIsSomeoneAtTheKeyboardOrMouse)
{
    const uint32_t KEY_DOWN = 0x100, KEY_UP = 0x101, SYSTEM_KEY_DOWN = 0x104, LEFT_UP = 0x202, RIGHT_UP = 0x205,
                   MIDDLE_UP = 0x208, MOVE = 0x200, WHEEL = 0x20A;
    const struct {
        bool key;
        uint32_t message, flags;
        bool user;
    } rows[] = {
        {true, KEY_DOWN, 0, true},
        {true, SYSTEM_KEY_DOWN, 0x20, true},            // with Alt (LLKHF_ALTDOWN)
        {true, KEY_DOWN, 0x01, true},                   // an extended key
        {true, KEY_UP, 0x80, false},                    // a lone release
        {true, KEY_DOWN, 0x10, false},                  // injected
        {true, KEY_UP, 0x90, false},                    // injected release
        {true, KEY_DOWN, 0x12, false},                  // injected from a lower integrity level too
        {false, 0x201, 0, true},
        {false, 0x204, 0, true},
        {false, 0x207, 0, true},
        {false, LEFT_UP, 0, false},
        {false, RIGHT_UP, 0, false},
        {false, MIDDLE_UP, 0, false},
        {false, MOVE, 0, false},
        {false, WHEEL, 0, false},
        {false, 0x201, 0x01, false},                    // injected
        {false, 0x201, 0x03, false},                    // injected from a lower integrity level too
    };
    for (const auto& row : rows)
        EXPECT_EQ(hook_event_is_user_press(row.key, row.message, row.flags), row.user)
            << (row.key ? "key" : "mouse") << " message 0x" << std::hex << row.message << " flags 0x" << row.flags;
}

TEST(HookKeys, OnlyAnInjectedPressIsJudgedByWhereItLands)
{
    const uint32_t KEY_DOWN = 0x100, KEY_UP = 0x101, SYSTEM_KEY_DOWN = 0x104, SYSTEM_KEY_UP = 0x105, LEFT_UP = 0x202,
                   RIGHT_UP = 0x205, MIDDLE_UP = 0x208, LEFT_DOUBLE = 0x203, MOVE = 0x200, WHEEL = 0x20A;
    const struct {
        bool key;
        uint32_t message, flags;
        bool judged;
    } rows[] = {
        {true, KEY_DOWN, 0x10, true},
        {true, SYSTEM_KEY_DOWN, 0x30, true},            // injected, with Alt
        {true, KEY_DOWN, 0x11, true},                   // an injected extended key
        {true, KEY_DOWN, 0x12, true},                   // injected from a lower integrity level too
        {true, KEY_UP, 0x90, false},                    // an injected release
        {true, SYSTEM_KEY_UP, 0xB0, false},             // an injected release with Alt
        {true, KEY_DOWN, 0, false},                     // a hand on the keyboard
        {true, KEY_DOWN, 0x02, false},                  // not injected, whatever else the flags say
        {false, 0x201, 0x01, true},
        {false, 0x204, 0x01, true},
        {false, 0x207, 0x01, true},
        {false, 0x201, 0x03, true},                     // injected from a lower integrity level too
        {false, LEFT_UP, 0x01, false},
        {false, RIGHT_UP, 0x01, false},
        {false, MIDDLE_UP, 0x01, false},
        {false, LEFT_DOUBLE, 0x01, false},              // the hooks see downs, never double clicks
        {false, MOVE, 0x01, false},
        {false, WHEEL, 0x01, false},
        {false, 0x201, 0, false},                       // a hand on the mouse
    };
    for (const auto& row : rows)
        EXPECT_EQ(hook_event_is_injected_press(row.key, row.message, row.flags), row.judged)
            << (row.key ? "key" : "mouse") << " message 0x" << std::hex << row.message << " flags 0x" << row.flags;
}
