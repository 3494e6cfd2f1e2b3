// The environment checks. Every query a Windows version may lack comes from the table of
// system functions and is reported as not available where it is missing.
#include <windows.h>

#include "checks/environment.h"

#include <vector>

#include "text/format.h"
#include "pe/machine.h"
#include "desktop/desktop.h"
#include "desktop/system.h"
#include "text/utf16.h"
#include "include/mimicor.h"

// WTSQuerySessionInformation's WTSConnectState and its two answers that matter here.
static const DWORD THIS_SESSION = static_cast<DWORD>(-1);  // WTS_CURRENT_SESSION
static const int WTS_CONNECT_STATE = 8;
static const int WTS_ACTIVE = 0, WTS_DISCONNECTED = 4;

// A string value under a key of HKLM, "" when absent.
static std::string machine_string(const wchar_t* path, const wchar_t* name)
{
    wchar_t text[64] = L"";
    DWORD size = sizeof text - sizeof text[0], type = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != 0)
        return "";
    const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == 0;
    RegCloseKey(key);
    return found && type == REG_SZ ? utf8(text) : "";
}

// A DWORD value under a key of HKLM; false when absent.
static bool machine_number(const wchar_t* path, const wchar_t* name, uint32_t* value)
{
    DWORD number = 0, size = sizeof number, type = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != 0)
        return false;
    const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) == 0;
    RegCloseKey(key);
    *value = number;
    return found && type == REG_DWORD;
}

static const wchar_t* const CURRENT_VERSION = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The usual name of a Windows version.
static const char* windows_name(uint32_t major, uint32_t minor, uint32_t build)
{
    if (major == 10)
        return build >= 22000 ? "Windows 11" : "Windows 10";
    const uint32_t version = major * 100 + minor;
    return version == 603 ? "Windows 8.1" : version == 602 ? "Windows 8" : version == 601 ? "Windows 7"
         : version == 600 ? "Windows Vista" : version >= 501 && version <= 502 ? "Windows XP" : "Windows";
}

// Windows version and build from RtlGetVersion, which no compatibility shim changes.
static Outcome check_windows(Observations& seen, const std::vector<Monitor>&)
{
    auto get = system_functions().RtlGetVersion;
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (get == nullptr || get(&v) != 0)
        return {Verdict::Warn, "version not available (RtlGetVersion)"};
    seen.windowsMajor = v.dwMajorVersion;
    seen.windowsMinor = v.dwMinorVersion;
    seen.windowsBuild = v.dwBuildNumber;
    std::string release = machine_string(CURRENT_VERSION, L"DisplayVersion");
    if (release.empty())
        release = machine_string(CURRENT_VERSION, L"ReleaseId");
    uint32_t revision = 0;
    machine_number(CURRENT_VERSION, L"UBR", &revision);
    std::string detail = format("%s, version %lu.%lu build %lu", windows_name(v.dwMajorVersion, v.dwMinorVersion,
                                v.dwBuildNumber), v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
    if (revision != 0)
        detail += format(".%u", revision);
    if (!release.empty())
        detail += " (" + release + ")";
    if (v.wServicePackMajor != 0)
        detail += format(", service pack %u", v.wServicePackMajor);
    return {Verdict::Ok, detail};
}

// Whether this 32-bit process runs on 32-bit Windows or under WOW64 on 64-bit Windows; a 64-bit
// process runs natively on 64-bit Windows, or under emulation on ARM64.
static Outcome check_architecture(Observations&, const std::vector<Monitor>&)
{
    auto wow2 = system_functions().IsWow64Process2;
    USHORT process = 0, native = 0;
#if defined(_WIN64)
    if (wow2 != nullptr && wow2(GetCurrentProcess(), &process, &native) && native != MACHINE_AMD64)
        return {Verdict::Ok, format("a 64-bit x64 process on %s Windows", machine_name(native))};
    return {Verdict::Ok, "a 64-bit process on 64-bit Windows"};
#else
    if (wow2 != nullptr && wow2(GetCurrentProcess(), &process, &native))
        return {Verdict::Ok, process == 0 ? format("32-bit Windows on %s", machine_name(native))
                                          : format("WOW64: a 32-bit process on %s Windows", machine_name(native))};
    auto wow = system_functions().IsWow64Process;
    BOOL wow64 = FALSE;
    if (wow == nullptr || !wow(GetCurrentProcess(), &wow64))
        return {Verdict::Ok, "32-bit Windows (IsWow64Process not available)"};
    return {Verdict::Ok, wow64 ? "WOW64: a 32-bit process on 64-bit Windows" : "32-bit Windows"};
#endif
}

// Whether this process's token is an elevated administrator's.
static bool elevated()
{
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
static Outcome check_integrity(Observations& seen, const std::vector<Monitor>&)
{
    seen.integrity = process_integrity(GetCurrentProcess());
    if (seen.integrity == 0)
        return {Verdict::Ok, "not available (Windows before Vista has no integrity levels)"};
    const std::string level = format("%s (0x%04x)%s", integrity_name(seen.integrity), seen.integrity,
                                     elevated() ? ", elevated" : "");
    if (seen.integrity < INTEGRITY_MEDIUM)
        return {Verdict::Warn, level + ": input from here does not reach windows of medium integrity or above"};
    if (seen.integrity < INTEGRITY_HIGH)
        return {Verdict::Ok, level + ": input reaches windows up to medium integrity, not programs run as administrator"};
    return {Verdict::Ok, level + ": input reaches windows up to " + integrity_name(seen.integrity) + " integrity"};
}

// The name of a window station or desktop.
static std::string object_name(HANDLE object)
{
    wchar_t name[64] = L"";
    DWORD size = 0;
    GetUserObjectInformationW(object, UOI_NAME, name, sizeof name - sizeof name[0], &size);
    return utf8(name);
}

// Copies a name into a fixed field of the observations.
static void keep_name(char* field, size_t size, const std::string& name)
{
    snprintf(field, size, "%s", name.c_str());
}

// The session: which one, whether a user sees its window station, whether it is connected, and
// whether it is remote. Session 0, a window station no one sees and a disconnected session
// receive no input at all.
static Outcome check_session(Observations& seen, const std::vector<Monitor>&)
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    seen.sessionZero = session == 0 ? Known::Yes : Known::No;
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    DWORD size = 0;
    if (station != nullptr && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &size)) {
        seen.interactiveStation = (flags.dwFlags & WSF_VISIBLE) != 0 ? Known::Yes : Known::No;
        keep_name(seen.windowStation, sizeof seen.windowStation, object_name(station));
    }
    std::string state = ", connection state not available (WTSQuerySessionInformation)";
    auto query = system_functions().WTSQuerySessionInformationW;
    wchar_t* buffer = nullptr;
    DWORD bytes = 0;
    if (query != nullptr && query(nullptr, THIS_SESSION, WTS_CONNECT_STATE, &buffer, &bytes) &&
        bytes >= sizeof(int)) {
        const int connect = *reinterpret_cast<int*>(buffer);
        seen.connection = connect == WTS_ACTIVE ? Connection::Active
                        : connect == WTS_DISCONNECTED ? Connection::Disconnected : Connection::Other;
        state = connect == WTS_ACTIVE ? ", active" : connect == WTS_DISCONNECTED ? ", disconnected"
                                                                                 : format(", connection state %d", connect);
    }
    if (buffer != nullptr && system_functions().WTSFreeMemory != nullptr)
        system_functions().WTSFreeMemory(buffer);
    // RemoteFX sessions do not set SM_REMOTESESSION; the console's session is GlassSessionId.
    uint32_t glass = 0;
    const bool glassKnown = machine_number(L"SYSTEM\\CurrentControlSet\\Control\\Terminal Server", L"GlassSessionId", &glass);
    const bool remote = GetSystemMetrics(SM_REMOTESESSION) != 0 || (glassKnown && glass != session);
    seen.remoteSession = remote ? Known::Yes : Known::No;
    const std::string where = format("session %lu", session) + state;
    if (session == 0)
        return {Verdict::Fail, where + ": session 0, the services' session, which no user sees; input sent from it "
                                       "reaches no window a user works in"};
    if (seen.interactiveStation == Known::No)
        return {Verdict::Fail, where + ": the window station \"" + std::string(seen.windowStation) +
                                   "\" is not interactive (a service's), so no user sees it"};
    if (seen.connection == Connection::Disconnected)
        return {Verdict::Fail, where + ": a disconnected session receives no input until it is connected again"};
    if (remote)
        return {Verdict::Warn,
                where + ": a remote-desktop session, where input arrives only while its window is not minimised"};
    return {Verdict::Ok, where + ", not remote" +
                             (session == WTSGetActiveConsoleSessionId() ? ", on the console"
                                                                        : ", another session has the console")};
}

// The desktops that secure input: the sign-in and lock screen, the screen saver's, a dropped connection's.
static bool secure_desktop(const std::string& name)
{
    return lstrcmpiA(name.c_str(), "Winlogon") == 0 || lstrcmpiA(name.c_str(), "Screen-saver") == 0 ||
           lstrcmpiA(name.c_str(), "Disconnect") == 0;
}

// Whether the desktop that receives input is the one this program runs on, and the normal one,
// not a locked or secure desktop.
static Outcome check_desktop(Observations& seen, const std::vector<Monitor>&)
{
    keep_name(seen.threadDesktopName, sizeof seen.threadDesktopName, object_name(GetThreadDesktop(GetCurrentThreadId())));
    HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (desktop == nullptr) {
        const DWORD error = GetLastError();
        seen.inputDesktop = InputDesktop::Unopened;
        const bool noUser = seen.sessionZero == Known::Yes || seen.interactiveStation == Known::No;
        return {Verdict::Fail, format("the input desktop cannot be opened (error %lu): ", error) +
                                   (noUser ? "this program runs where no user is (see session)"
                                           : "the workstation is locked or a secure desktop is up")};
    }
    const std::string name = object_name(desktop);
    CloseDesktop(desktop);
    keep_name(seen.inputDesktopName, sizeof seen.inputDesktopName, name);
    const std::string own = seen.threadDesktopName;
    seen.inputDesktop = lstrcmpiA(name.c_str(), "Default") == 0 ? InputDesktop::Normal
                      : secure_desktop(name) ? InputDesktop::Secure : InputDesktop::Other;
    if (!own.empty() && lstrcmpiA(own.c_str(), name.c_str()) != 0)
        return {Verdict::Fail, "this program runs on the desktop \"" + own + "\", but input goes to \"" + name +
                                   "\": input from another desktop is dropped"};
    if (seen.inputDesktop == InputDesktop::Normal)
        return {Verdict::Ok, "the input desktop is \"" + name + "\", the normal one"};
    if (seen.inputDesktop == InputDesktop::Secure)
        return {Verdict::Fail, "the input desktop is \"" + name + "\": the workstation is locked or a secure desktop is up"};
    return {Verdict::Warn, "the input desktop is \"" + name + "\", a program's own, not \"Default\": input reaches the "
                                                           "programs on it, as this one is"};
}

// This process's DPI awareness, from the newest query this Windows has.
static Awareness process_awareness(const char** how)
{
    auto context = system_functions().GetThreadDpiAwarenessContext;
    auto awareness = system_functions().GetAwarenessFromDpiAwarenessContext;
    int value = -1;
    *how = "GetThreadDpiAwarenessContext";
    if (context != nullptr && awareness != nullptr) {
        value = awareness(context());
    } else {
        auto process = system_functions().GetProcessDpiAwareness;
        *how = "GetProcessDpiAwareness";
        if (process == nullptr || process(nullptr, &value) != S_OK) {
            auto aware = system_functions().IsProcessDPIAware;
            *how = "IsProcessDPIAware";
            if (aware == nullptr)
                return Awareness::Unknown;
            value = aware() ? 1 : 0;
        }
    }
    return value == 0 ? Awareness::Unaware : value == 1 ? Awareness::System : value >= 2 ? Awareness::PerMonitor
                                                                                      : Awareness::Unknown;
}

// This program's DPI awareness, and what a DPI-unaware host gets on each monitor: Windows
// scales such a host's coordinates on every monitor above 100%.
static Outcome check_dpi(Observations& seen, const std::vector<Monitor>& screens)
{
    const char* how = "";
    seen.awareness = process_awareness(&how);
    std::string scaled, unscaled;
    uint32_t unscaled_count = 0;
    bool known = !screens.empty();
    for (size_t i = 0; i < screens.size(); ++i) {
        const uint32_t scale = screens[i].scale, number = static_cast<uint32_t>(i + 1);
        known = known && scale != 0;
        if (scale > seen.largestScale) {
            seen.largestScale = scale;
            seen.scaledMonitor = number;
        }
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
    return {Verdict::Ok, detail};
}

// How many monitors, where each is, and the virtual screen's bounds.
static Outcome check_monitors(Observations&, const std::vector<Monitor>& screens)
{
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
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
    return {screens.empty() ? Verdict::Warn : Verdict::Ok, detail};
}

// The system timer's resolutions and the hold they imply for a host.
static Outcome check_timer(Observations& seen, const std::vector<Monitor>&)
{
    const TimerResolution timer = timer_resolution();
    if (timer.current == 0)
        return {Verdict::Warn, "resolution not available (NtQueryTimerResolution)"};
    seen.timerCoarsest = timer.coarsest;
    seen.timerFinest = timer.finest;
    seen.timerCurrent = timer.current;
    const bool perProcess = timer_per_process(seen.windowsMajor, seen.windowsBuild);
    std::string detail = format("current %.3f ms, finest %.3f ms, coarsest %.3f ms (NtQueryTimerResolution): a %d ms "
                                "hold of a program that has not asked for a finer tick lasts ", timer.current / 10000.0,
                                timer.finest / 10000.0, timer.coarsest / 10000.0, MIMICOR_KEY_HOLD_MS) +
                         hold_range_text(process_tick(perProcess, false, timer.coarsest, timer.current)) + " here";
    if (perProcess)
        detail += " (the timer is per process: a host gets a finer tick only when it asks with timeBeginPeriod)";
    return {Verdict::Ok, detail};
}

// The environment checks in the order they run, each with what it reads besides the
// observations it fills. A FAIL of one marked as deciding input means that no input can
// arrive on this desktop at all.
static const struct {
    const char* name;
    Outcome (*run)(Observations& seen, const std::vector<Monitor>& screens);
    bool decidesInput;
} ENVIRONMENT_CHECKS[] = {
    {"windows", check_windows, false}, {"architecture", check_architecture, false},
    {"integrity", check_integrity, false}, {"session", check_session, true},
    {"desktop", check_desktop, true}, {"dpi", check_dpi, false},
    {"monitors", check_monitors, false}, {"timer", check_timer, false},
};

std::vector<const char*> environment_check_names()
{
    return names_of(ENVIRONMENT_CHECKS);
}

InputVerdict check_environment(Report& report, Observations& seen)
{
    const std::vector<Monitor> screens = monitors();
    InputVerdict input = {true, ""};
    for (const auto& check : ENVIRONMENT_CHECKS) {
        const Outcome outcome = check.run(seen, screens);
        add_check(report, ReportSection::Environment, check.name, outcome.verdict, outcome.detail);
        if (check.decidesInput && outcome.verdict == Verdict::Fail && input.canArrive)
            input = {false, check.name};
    }
    return input;
}

std::string no_input_reason(const InputVerdict& input)
{
    return input.canArrive ? "" : "the " + std::string(input.failed) + " check failed, so no input can arrive here";
}

void check_wine(Report& report)
{
    const auto version = system_functions().wine_get_version;
    add_check(report, ReportSection::Environment, "wine", Verdict::Ok,
              version != nullptr ? "Wine " + std::string(version()) : "not Wine: Windows itself");
}
