// The platform operations of Mimicor.dll, but every pause lasts a fifth of what is asked: the
// fault of a DLL that holds its keys 10 ms instead of 50.
#define platform_sleep full_sleep
#include "platform/windows.cpp"
#undef platform_sleep

// Pauses the calling thread for a fifth of the time.
void platform_sleep(uint32_t milliseconds)
{
    full_sleep(milliseconds / 5);
}
