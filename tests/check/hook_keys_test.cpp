// Which key code a low-level hook may report for a key sent: exactly the code, or for a
// generic modifier its left-hand key, and nothing else.
#include <gtest/gtest.h>

#include "check/hook_keys.h"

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
