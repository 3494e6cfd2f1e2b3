// Argument helpers shared by the input operations.
#pragma once

#include <stdint.h>

// Returns value when it lies in low..high (inclusive, signed), fallback otherwise.
inline int32_t normalise(int32_t value, int32_t low, int32_t high, int32_t fallback)
{
    return (value < low || value > high) ? fallback : value;
}

// Adds two screen coordinates modulo 2^32, as the platform's 32-bit arithmetic does.
inline int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
