// The smallest runtime-free DLL, built like Mimicor.dll: the yardstick for load and unload.
#include <stdint.h>

extern "C" int32_t __stdcall DllEntry(void* module, uint32_t reason, void* reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
