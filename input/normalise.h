// Range normalisation of the operations' arguments.
#pragma once

#include <stdint.h>

// Returns value when it lies in low..high (inclusive, signed), fallback otherwise.
inline int32_t normalise(int32_t value, int32_t low, int32_t high, int32_t fallback)
{
    return (value < low || value > high) ? fallback : value;
}
