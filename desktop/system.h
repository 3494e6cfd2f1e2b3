// The optional system functions mimicor-check and the tests use: looked up once, each from
// a DLL of the system folder, and nullptr where this Windows lacks it; and the few queries
// of the system that more than one part of the checker makes.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

struct SystemFunctions {
    LONG(WINAPI* RtlGetVersion)(OSVERSIONINFOEXW*);
    LONG(WINAPI* NtQueryTimerResolution)(ULONG* coarsest, ULONG* finest, ULONG* current);
    BOOL(WINAPI* IsWow64Process2)(HANDLE, USHORT*, USHORT*);
    BOOL(WINAPI* IsWow64Process)(HANDLE, BOOL*);
    BOOL(WINAPI* QueryFullProcessImageNameW)(HANDLE, DWORD, wchar_t*, DWORD*);
    HANDLE(WINAPI* GetThreadDpiAwarenessContext)();
    HANDLE(WINAPI* SetThreadDpiAwarenessContext)(HANDLE);
    int(WINAPI* GetAwarenessFromDpiAwarenessContext)(HANDLE);
    BOOL(WINAPI* IsProcessDPIAware)();
    BOOL(WINAPI* LogicalToPhysicalPointForPerMonitorDPI)(HWND, POINT*);
    BOOL(WINAPI* LogicalToPhysicalPoint)(HWND, POINT*);
    HRESULT(WINAPI* GetProcessDpiAwareness)(HANDLE, int*);
    HRESULT(WINAPI* GetDpiForMonitor)(HMONITOR, int, UINT*, UINT*);
    BOOL(WINAPI* WTSQuerySessionInformationW)(HANDLE, DWORD, int, wchar_t**, DWORD*);
    void(WINAPI* WTSFreeMemory)(void*);
    const char*(__cdecl* wine_get_version)();  // only where Wine runs the program
};

// The table, filled on first use.
const SystemFunctions& system_functions();

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE, for SetThreadDpiAwarenessContext.
inline HANDLE per_monitor_aware_context()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));
}

// The system timer's resolutions, in 100 ns units; all 0 when they cannot be read.
struct TimerResolution {
    uint32_t coarsest;
    uint32_t finest;
    uint32_t current;
};

// Asks NtQueryTimerResolution, looked up in ntdll.
TimerResolution timer_resolution();

// The integrity level of a process (a handle with query rights), 0 when it cannot be read.
uint32_t process_integrity(HANDLE process);

// Text of a system error code: "error N: the system's message".
std::string error_text(DWORD error);

// The folder this program lies in, without its last backslash.
std::wstring program_folder();

// Writes a file whole, replacing what was there; false when it cannot be written.
bool write_file(const std::wstring& path, const std::string& bytes);
