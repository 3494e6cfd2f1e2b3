// Windows integrity levels, which decide which windows synthesized input reaches.
#pragma once

#include <stdint.h>

// Integrity levels as the last part of a token's integrity SID.
const uint32_t INTEGRITY_LOW = 0x1000;
const uint32_t INTEGRITY_MEDIUM = 0x2000;
const uint32_t INTEGRITY_HIGH = 0x3000;
const uint32_t INTEGRITY_SYSTEM = 0x4000;

// "low", "medium", "high", ... for an integrity level.
const char* integrity_name(uint32_t level);
