// Key presses: one key, or two held together, around a fixed hold.
#include "input/input.h"
#include "input/normalise.h"
#include "platform/platform.h"

// Presses the keys, holds, and releases them first key first.
int32_t press_keys(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode)
{
    const uint8_t first = static_cast<uint8_t>(normalise(firstKey, MIMICOR_FIRST_KEY, MIMICOR_LAST_KEY, 1));
    const uint8_t scan = static_cast<uint8_t>(normalise(scanCode, 0, 1, 0));
    const uint8_t second = static_cast<uint8_t>(normalise(secondKey, MIMICOR_FIRST_KEY, MIMICOR_LAST_KEY, 0));
    const bool together = mode == MIMICOR_TWO_KEYS;

    platform_key_event(first, scan, KEY_DOWN);
    if (together)
        platform_key_event(second, scan, KEY_DOWN);
    platform_sleep(MIMICOR_KEY_HOLD_MS);
    platform_key_event(first, scan, KEY_UP);
    if (together)
        platform_key_event(second, scan, KEY_UP);
    return MIMICOR_OK;
}
