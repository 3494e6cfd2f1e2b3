// The environment checks. Every query a Windows version may lack is looked up with
// GetProcAddress and reported as not available where it is missing.
#include <windows.h>

#include "check/environment.h"

#include <vector>

#include "include/mimicor.h"

// Signatures of the functions looked up at run time.
typedef LONG(WINAPI* RtlGetVersionFn)(OSVERSIONINFOEXW*);
// The results are in 100 ns units, so 156250 means 15.625 ms. The coarsest, which is the largest
// number, comes first.
typedef LONG(WINAPI* NtQueryTimerResolutionFn)(ULONG* coarsest, ULONG* finest, ULONG* current);
typedef BOOL(WINAPI* IsWow64Process2Fn)(HANDLE, USHORT*, USHORT*);
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, BOOL*);
typedef HANDLE(WINAPI* GetThreadDpiAwarenessContextFn)();
typedef HANDLE(WINAPI* SetThreadDpiAwarenessContextFn)(HANDLE);
typedef int(WINAPI* GetAwarenessFromDpiAwarenessContextFn)(HANDLE);
typedef HRESULT(WINAPI* GetProcessDpiAwarenessFn)(HANDLE, int*);
typedef BOOL(WINAPI* IsProcessDPIAwareFn)();
typedef HRESULT(WINAPI* GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);

// A function of a system DLL, or nullptr where this Windows lacks it.
template <typename Fn>
static Fn system_function(const char* dll, const char* name)
{
    // A module that is already loaded is used without taking another reference. One loaded here is
    // never freed, because the returned pointer is valid only while its DLL stays mapped.
    HMODULE module = GetModuleHandleA(dll);
    if (module == nullptr)
        module = LoadLibraryA(dll);
    return module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// A string value under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, "" when absent.
static std::string version_string(const char* name)
{
    // The buffer starts zeroed and the size passed to the query leaves out its last byte, so the
    // text is terminated even when the stored value is not. A value longer than 63 bytes fails the
    // query and gives "".
    char text[64] = "";
    DWORD size = sizeof text - 1, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key) != 0)
        return "";
    const bool found = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == 0;
    RegCloseKey(key);
    return found && type == REG_SZ ? text : "";
}

// The DWORD value under the same key, 0 when absent.
static uint32_t version_number(const char* name)
{
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key) != 0)
        return 0;
    const bool found = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == 0;
    RegCloseKey(key);
    // The type is checked too, so a value of another kind stored under this name counts as absent
    // and its bytes are not read as a number.
    return found && type == REG_DWORD ? value : 0;
}

// The usual name of a Windows version.
static const char* windows_name(uint32_t major, uint32_t minor, uint32_t build)
{
    // Windows 11 still reports major version 10, so the build number is what tells the two apart.
    if (major == 10)
        return build >= 22000 ? "Windows 11" : "Windows 10";
    // Folds both parts into one number to compare, for example 6.1 into 601 for Windows 7 and 6.3
    // into 603 for Windows 8.1.
    const uint32_t version = major * 100 + minor;
    return version == 603 ? "Windows 8.1" : version == 602 ? "Windows 8" : version == 601 ? "Windows 7"
         : version == 600 ? "Windows Vista" : version >= 501 && version <= 502 ? "Windows XP" : "Windows";
}

// Windows version and build from RtlGetVersion, which no compatibility shim changes.
static void check_windows(Report& report, Observations& seen)
{
    RtlGetVersionFn get = system_function<RtlGetVersionFn>("ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    // RtlGetVersion returns 0 for success and needs the structure's size set beforehand. On
    // failure the version fields in seen keep their zeros, which stand for not known, and
    // check_timer later works with those.
    if (get == nullptr || get(&v) != 0) {
        add_check(report, "environment", "windows", Verdict::Warn, "version not available (RtlGetVersion)");
        return;
    }
    seen.windowsMajor = v.dwMajorVersion;
    seen.windowsMinor = v.dwMinorVersion;
    seen.windowsBuild = v.dwBuildNumber;
    // Newer releases carry DisplayVersion and older ones ReleaseId. A Windows with neither gets no
    // bracketed release in the detail.
    std::string release = version_string("DisplayVersion");
    if (release.empty())
        release = version_string("ReleaseId");
    const uint32_t revision = version_number("UBR");
    std::string detail = format("%s, version %lu.%lu build %lu", windows_name(v.dwMajorVersion, v.dwMinorVersion,
                                v.dwBuildNumber), v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
    if (revision != 0)
        detail += format(".%u", revision);
    if (!release.empty())
        detail += " (" + release + ")";
    if (v.wServicePackMajor != 0)
        detail += format(", service pack %u", v.wServicePackMajor);
    add_check(report, "environment", "windows", Verdict::Ok, detail);
}

// A machine field value by name.
static const char* machine_name(USHORT machine)
{
    return machine == 0x8664 ? "x64" : machine == 0xaa64 ? "ARM64" : machine == 0x14c ? "x86" : "another machine";
}

// Whether this 32-bit process runs on 32-bit Windows or under WOW64 on 64-bit Windows.
static void check_architecture(Report& report)
{
    // The newer query comes first because it names the real machine, ARM64 included. The older one
    // below says just yes or no about WOW64.
    IsWow64Process2Fn wow2 = system_function<IsWow64Process2Fn>("kernel32.dll", "IsWow64Process2");
    USHORT process = 0, native = 0;
    if (wow2 != nullptr && wow2(GetCurrentProcess(), &process, &native)) {
        // The process machine is 0 when the process does not run under WOW64. For a 32-bit program
        // that means Windows itself is 32-bit.
        add_check(report, "environment", "architecture", Verdict::Ok,
                  process == 0 ? format("32-bit Windows on %s", machine_name(native))
                               : format("WOW64: a 32-bit process on %s Windows", machine_name(native)));
        return;
    }
    IsWow64ProcessFn wow = system_function<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process");
    BOOL wow64 = FALSE;
    if (wow == nullptr || !wow(GetCurrentProcess(), &wow64)) {
        add_check(report, "environment", "architecture", Verdict::Ok, "32-bit Windows (IsWow64Process not available)");
        return;
    }
    add_check(report, "environment", "architecture", Verdict::Ok,
              wow64 ? "WOW64: a 32-bit process on 64-bit Windows" : "32-bit Windows");
}

// Returns 0 when the token can't be opened or queried, which callers take as not known. The
// process handle stays the caller's to close, and it needs enough access for OpenProcessToken.
uint32_t process_integrity(HANDLE process)
{
    HANDLE token;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return 0;
    // The label's SID has a variable length and is stored in this same buffer behind the
    // structure, so sid points into buffer and may not outlive it.
    uint8_t buffer[128];
    DWORD size = 0;
    uint32_t level = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
        const uint8_t count = *GetSidSubAuthorityCount(sid);
        // The level is the last sub-authority of the SID: S-1-16-8192 gives 8192, which is 0x2000,
        // INTEGRITY_MEDIUM.
        level = count > 0 ? *GetSidSubAuthority(sid, count - 1) : 0;
    }
    CloseHandle(token);
    return level;
}

// Whether this process's token is an elevated administrator's.
static bool elevated()
{
    // A failure at either step counts as not elevated. The answer only adds a word to the report
    // and does not affect the integrity verdict.
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

// This process's integrity level, which decides which windows its input reaches.
static void check_integrity(Report& report, Observations& seen)
{
    seen.integrity = process_integrity(GetCurrentProcess());
    if (seen.integrity == 0) {
        add_check(report, "environment", "integrity", Verdict::Ok,
                  "not available (Windows before Vista has no integrity levels)");
        return;
    }
    const std::string level = format("%s (0x%04x)%s", integrity_name(seen.integrity), seen.integrity,
                                     elevated() ? ", elevated" : "");
    // The tests are ranges, not equalities, because levels between the named ones exist. A level
    // of 0x2100, for example, is handled like medium.
    if (seen.integrity < INTEGRITY_MEDIUM)
        add_check(report, "environment", "integrity", Verdict::Warn,
                  level + ": input from here does not reach windows of medium integrity or above");
    else if (seen.integrity < INTEGRITY_HIGH)
        add_check(report, "environment", "integrity", Verdict::Ok,
                  level + ": input reaches windows up to medium integrity, not programs run as administrator");
    else
        add_check(report, "environment", "integrity", Verdict::Ok,
                  level + ": input reaches windows up to " + integrity_name(seen.integrity) + " integrity");
}

// Whether the desktop that receives input is the normal one, not a locked or secure desktop.
static void check_desktop(Report& report, Observations& seen)
{
    HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (desktop == nullptr) {
        // The error code is read before anything else is called, since a later API call could
        // overwrite it.
        const DWORD error = GetLastError();
        seen.inputDesktopNormal = Known::No;
        add_check(report, "environment", "desktop", Verdict::Fail,
                  format("the input desktop cannot be opened (error %lu): the workstation is locked or a secure "
                         "desktop is up", error));
        return;
    }
    char name[32] = "";
    DWORD size = 0;
    // The size again leaves out the last byte of the zeroed buffer, so name stays terminated.
    GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name - 1, &size);
    CloseDesktop(desktop);
    // Copies the whole array, terminator included. This relies on name and inputDesktop having the
    // same size, 32 bytes, so change them together.
    memcpy(seen.inputDesktop, name, sizeof name);
    seen.inputDesktopNormal = lstrcmpiA(name, "Default") == 0 ? Known::Yes : Known::No;
    if (seen.inputDesktopNormal == Known::Yes)
        add_check(report, "environment", "desktop", Verdict::Ok, "the input desktop is \"Default\", the normal one");
    else
        add_check(report, "environment", "desktop", Verdict::Fail,
                  format("the input desktop is \"%s\": the workstation is locked or a secure desktop is up", name));
}

// Whether this is a remote-desktop session.
static void check_session(Report& report, Observations& seen)
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const bool remote = GetSystemMetrics(SM_REMOTESESSION) != 0;
    seen.remoteSession = remote ? Known::Yes : Known::No;
    if (remote)
        add_check(report, "environment", "session", Verdict::Warn,
                  format("remote-desktop session %lu: input arrives only while its window is not minimised", session));
    else
        add_check(report, "environment", "session", Verdict::Ok,
                  format("session %lu on the console, not remote%s", session,
                         session == WTSGetActiveConsoleSessionId() ? "" : " (another session has the console)"));
}

// This process's DPI awareness, from the newest query this Windows has.
static Awareness process_awareness(const char** how)
{
    // Tries three queries from newest to oldest and stops at the first that can answer. how
    // receives the name of the last one tried, as a string literal that needs no freeing, and is
    // set even when the result is Unknown.
    GetThreadDpiAwarenessContextFn context =
        system_function<GetThreadDpiAwarenessContextFn>("user32.dll", "GetThreadDpiAwarenessContext");
    GetAwarenessFromDpiAwarenessContextFn awareness =
        system_function<GetAwarenessFromDpiAwarenessContextFn>("user32.dll", "GetAwarenessFromDpiAwarenessContext");
    // Starts at -1, which the mapping at the end turns into Unknown; 0 would claim the process is
    // unaware.
    int value = -1;
    *how = "GetThreadDpiAwarenessContext";
    if (context != nullptr && awareness != nullptr) {
        value = awareness(context());
    } else {
        GetProcessDpiAwarenessFn process = system_function<GetProcessDpiAwarenessFn>("shcore.dll", "GetProcessDpiAwareness");
        *how = "GetProcessDpiAwareness";
        // A null process handle means the calling process.
        if (process == nullptr || process(nullptr, &value) != S_OK) {
            IsProcessDPIAwareFn aware = system_function<IsProcessDPIAwareFn>("user32.dll", "IsProcessDPIAware");
            *how = "IsProcessDPIAware";
            if (aware == nullptr)
                return Awareness::Unknown;
            // This oldest query can't tell system from per-monitor awareness, so a yes is reported
            // as system aware.
            value = aware() ? 1 : 0;
        }
    }
    // The two newer queries number their answers alike: 0 unaware, 1 system, 2 per monitor. A
    // negative value, which the first one returns for an invalid context, becomes Unknown.
    return value == 0 ? Awareness::Unaware : value == 1 ? Awareness::System : value >= 2 ? Awareness::PerMonitor
                                                                                      : Awareness::Unknown;
}

// A monitor's place in the list is its number in the report, counted from 1, so the dpi and
// monitors lines must be given the same list.
struct Monitor {
    RECT rect;       // as this process sees it
    uint32_t scale;  // percent; 0 when not available
    bool primary;
};

// Collects one monitor, the primary first.
static BOOL CALLBACK add_monitor(HMONITOR handle, HDC, RECT*, LPARAM data)
{
    std::vector<std::pair<HMONITOR, Monitor>>& monitors = *reinterpret_cast<std::vector<std::pair<HMONITOR, Monitor>>*>(data);
    // GetMonitorInfoA rejects a structure whose cbSize is not set.
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(handle, &info);
    const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    // The primary goes in front and the others keep the order they were enumerated in: A, then
    // primary B, then C gives B, A, C. The scale is 0 for now, and the handle is kept beside it
    // because monitors() needs it to ask for the DPI.
    monitors.insert(primary ? monitors.begin() : monitors.end(), {handle, {info.rcMonitor, 0, primary}});
    // Returning TRUE continues the enumeration; FALSE would end it after this monitor.
    return TRUE;
}

// Every monitor with its scale, the primary first. The scales are read per-monitor aware
// for the moment, so that Windows reports the real ones and not what it shows a DPI-unaware process.
static std::vector<Monitor> monitors()
{
    std::vector<std::pair<HMONITOR, Monitor>> found;
    // The rectangles are collected before the awareness is switched below, so they stay in the
    // coordinates this process normally sees, while the scales are the real ones.
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&found));
    GetDpiForMonitorFn dpi = system_function<GetDpiForMonitorFn>("shcore.dll", "GetDpiForMonitor");
    SetThreadDpiAwarenessContextFn set =
        system_function<SetThreadDpiAwarenessContextFn>("user32.dll", "SetThreadDpiAwarenessContext");
    const HANDLE PER_MONITOR_AWARE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));
    // The switch applies to this thread and returns the previous context, or null when it fails.
    // Where the function is missing the DPI is still read, under the awareness the process already
    // has.
    HANDLE before = set != nullptr ? set(PER_MONITOR_AWARE) : nullptr;
    std::vector<Monitor> result;
    for (auto& [handle, monitor] : found) {
        UINT x = 0, y = 0;
        // Adding 48, half of 96, rounds to the nearest percent: 144 DPI gives 14448 / 96 = 150,
        // and 110 DPI gives 11048 / 96 = 115 where plain division would give 114. Without a usable
        // answer the scale stays 0, not available.
        if (dpi != nullptr && dpi(handle, 0, &x, &y) == S_OK && x != 0)  // MDT_EFFECTIVE_DPI
            monitor.scale = (x * 100 + 48) / 96;
        result.push_back(monitor);
    }
    // The old context has to come back before check_dpi runs. It asks for this thread's awareness
    // and would otherwise report the temporary one as the program's own.
    if (before != nullptr)
        set(before);
    return result;
}

// This program's DPI awareness, and what a DPI-unaware host gets on each monitor: Windows
// scales such a host's coordinates on every monitor above 100%.
static void check_dpi(const std::vector<Monitor>& screens, Report& report, Observations& seen)
{
    const char* how = "";
    seen.awareness = process_awareness(&how);
    std::string scaled, unscaled;
    uint32_t unscaled_count = 0;
    // One monitor without a scale, or an empty list, makes the whole statement unknown, because
    // saying that every monitor is at 100% needs all of them.
    bool known = !screens.empty();
    for (size_t i = 0; i < screens.size(); ++i) {
        const uint32_t scale = screens[i].scale, number = static_cast<uint32_t>(i + 1);
        known = known && scale != 0;
        // The strict comparison keeps the first of equally scaled monitors, so the primary wins a
        // tie. With no scale available both fields stay 0.
        if (scale > seen.largestScale) {
            seen.largestScale = scale;
            seen.scaledMonitor = number;
        }
        // Builds the two halves of one sentence, as in "is scaled to 150% on monitor 1, to 125% on
        // monitor 3, not on monitor 2". Each scaled piece brings its own leading space, so nothing
        // is added where the halves are joined. A scale of 0 lands in the second half too, but
        // known is false then and the sentence is not used.
        if (scale > 100) {
            scaled += format("%s to %u%% on monitor %u", scaled.empty() ? "" : ",", scale, number);
        } else {
            unscaled += format("%s%u", unscaled.empty() ? "" : ", ", number);
            unscaled_count++;
        }
    }
    std::string detail = format("this program is %s (%s); ", awareness_name(seen.awareness), how);
    if (!known)
        detail += "the monitors' scale is not available (GetDpiForMonitor)";
    else if (scaled.empty())
        detail += "a DPI-unaware host is not scaled: every monitor is at 100%";
    else
        detail += "a DPI-unaware host is scaled" + scaled +
                  (unscaled.empty() ? "" : format(", not on monitor%s ", unscaled_count > 1 ? "s" : "") + unscaled);
    add_check(report, "environment", "dpi", Verdict::Ok, detail);
}

// How many monitors, where each is, and the virtual screen's bounds.
static void check_monitors(const std::vector<Monitor>& screens, Report& report)
{
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Right and bottom lie one past the last pixel, as in a RECT. With left at -1920 and a width
    // of 3840, right is 1920.
    const int32_t right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN), bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::string detail = format("%u monitor%s", static_cast<uint32_t>(screens.size()), screens.size() == 1 ? "" : "s");
    for (size_t i = 0; i < screens.size(); ++i) {
        const Monitor& m = screens[i];
        detail += format("%s %u at (%ld, %ld) to (%ld, %ld)%s", i == 0 ? ":" : ",", static_cast<uint32_t>(i + 1),
                         m.rect.left, m.rect.top, m.rect.right, m.rect.bottom, m.primary ? " primary" : "");
    }
    detail += format("; virtual screen (%d, %d) to (%d, %d)", left, top, right, bottom);
    if (left < 0 || top < 0)
        detail += ": negative coordinates, a monitor left of or above the primary one, are normal and supported";
    add_check(report, "environment", "monitors", screens.empty() ? Verdict::Warn : Verdict::Ok, detail);
}

// Gives three zeros when the function is missing or fails. No real tick is 0 long, so check_timer
// tests current alone.
TimerResolution timer_resolution()
{
    NtQueryTimerResolutionFn query = system_function<NtQueryTimerResolutionFn>("ntdll.dll", "NtQueryTimerResolution");
    ULONG coarsest = 0, finest = 0, current = 0;
    if (query == nullptr || query(&coarsest, &finest, &current) != 0)
        return {0, 0, 0};
    return {static_cast<uint32_t>(coarsest), static_cast<uint32_t>(finest), static_cast<uint32_t>(current)};
}

// The system timer's resolutions and the hold they imply for a host.
static void check_timer(Report& report, Observations& seen)
{
    const TimerResolution timer = timer_resolution();
    if (timer.current == 0) {
        add_check(report, "environment", "timer", Verdict::Warn, "resolution not available (NtQueryTimerResolution)");
        return;
    }
    seen.timerCoarsest = timer.coarsest;
    seen.timerFinest = timer.finest;
    seen.timerCurrent = timer.current;
    // The last argument is false because the figure is for a host that has not asked for a finer
    // tick. Where the timer is per process such a host gets the coarsest one, so with 15.625 ms
    // ticks the hold can last 62.5 ms whatever the current resolution here. The version comes from
    // seen, so check_windows must have run before.
    const double hold = expected_hold_ms(seen.windowsMajor, seen.windowsBuild, timer.coarsest, timer.current, false);
    // The resolutions are in 100 ns units, 10000 to the millisecond.
    std::string detail = format("current %.3f ms, finest %.3f ms, coarsest %.3f ms (NtQueryTimerResolution): a %d ms "
                                "hold lasts %d to %.1f ms here", timer.current / 10000.0, timer.finest / 10000.0,
                                timer.coarsest / 10000.0, MIMICOR_KEY_HOLD_MS, MIMICOR_KEY_HOLD_MS, hold);
    if (timer_per_process(seen.windowsMajor, seen.windowsBuild))
        detail += " (the timer is per process: a host gets a finer tick only when it asks with timeBeginPeriod)";
    add_check(report, "environment", "timer", Verdict::Ok, detail);
}

// The order matters twice: check_windows fills in the version that check_timer reads, and the
// monitors are listed once so that both checks number them alike. Each check adds its own line to
// the report, and one that can't get its answer does not stop the rest.
void check_environment(Report& report, Observations& seen)
{
    check_windows(report, seen);
    check_architecture(report);
    check_integrity(report, seen);
    check_desktop(report, seen);
    check_session(report, seen);
    const std::vector<Monitor> screens = monitors();
    check_dpi(screens, report, seen);
    check_monitors(screens, report);
    check_timer(report, seen);
}
