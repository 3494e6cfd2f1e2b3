/*
 * A host that calls the linked C names without a C runtime: two calls the DLL refuses,
 * so nothing reaches the desktop. Exits with 0 when both come back as MIMICOR_REFUSED.
 */
#include "mimicor.h"

/* The entry point, with or without a C runtime around it. */
int main(void)
{
    int refused = mevent(MIMICOR_LAST_ACTION + 1, 0, 0, 0) == MIMICOR_REFUSED &&
                  mspos(0, 0, 0, MIMICOR_RELATIVE) == MIMICOR_REFUSED;
    return refused ? 0 : 1;
}
