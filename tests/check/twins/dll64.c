/* A 64-bit DLL: mimicor-check must refuse it, since Mimicor.dll is 32-bit x86. */
int DllEntry(void* module, unsigned reason, void* reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
