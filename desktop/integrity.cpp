// Integrity level names.
#include "desktop/integrity.h"

// Tests run from the highest level down, so their order matters: 0x2100 gives "medium plus",
// 0x1800 "low" and 0 "untrusted".
const char* integrity_name(uint32_t level)
{
    if (level >= INTEGRITY_SYSTEM)
        return "system";
    if (level >= INTEGRITY_HIGH)
        return "high";
    if (level > INTEGRITY_MEDIUM)
        return "medium plus";
    if (level == INTEGRITY_MEDIUM)
        return "medium";
    if (level >= INTEGRITY_LOW)
        return "low";
    return "untrusted";
}
