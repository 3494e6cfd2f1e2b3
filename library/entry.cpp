// Module entry. The library keeps no state, so load, unload and thread
// notifications have nothing to do; each one succeeds.
#include <stdint.h>

extern "C" int32_t __stdcall DllEntry(void* module, uint32_t reason, void* reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
