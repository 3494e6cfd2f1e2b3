// The platform operations of Mimicor.dll, but every pause lasts twice what is asked: the
// fault of a DLL that holds its keys 100 ms instead of 50.
#define platform_sleep full_sleep
#include "platform/windows.cpp"
#undef platform_sleep

// Pauses the calling thread for twice the time.
void platform_sleep(uint32_t milliseconds)
{
    full_sleep(milliseconds * 2);
}
