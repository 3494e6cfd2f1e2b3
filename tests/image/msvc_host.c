/* A host built the MSVC way, without a C runtime, calling the three C names. */
#define MIMICOR_LINKED
#include "mimicor.h"

int mainCRTStartup(void)
{
    static const unsigned char record[64] = {0};
    return kevent('A', 0, 0, MIMICOR_ONE_KEY) + mevent(MIMICOR_LEFT_CLICK, 1, 2, 0) +
           mspos(record, 1, 2, MIMICOR_ABSOLUTE);
}
