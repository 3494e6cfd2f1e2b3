/* A DLL that only leaves a mark that it was loaded: a file beside it, named after it with
   ".loaded" added. It exports nothing and imports from kernel32 what the mark needs; named
   shcore.dll, it stands for a system DLL that a program could take from the wrong folder. */
#include <windows.h>

BOOL WINAPI DllEntry(HINSTANCE module, DWORD reason, void* reserved)
{
    char path[MAX_PATH + 8];
    DWORD length;
    HANDLE mark;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    lstrcpyA(path + length, ".loaded");
    mark = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return TRUE;
}
