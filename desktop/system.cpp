// The optional system functions, found once, and the queries the checker shares.
#include "desktop/system.h"

#include "text/format.h"
#include "text/utf16.h"

// A DLL of the system folder, loaded by its full path so that no copy in the program's or the
// current folder is taken; the ones every process has are already loaded.
static HMODULE system_dll(const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(name);
    if (module != nullptr)
        return module;
    wchar_t folder[MAX_PATH] = L"";
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // The call returns 0 on failure and the size it needs when the buffer is too small, so in both
    // cases folder holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    // The module is not freed, because the function pointers taken from it stay in use for the
    // rest of the run.
    return LoadLibraryW((std::wstring(folder) + L"\\" + name).c_str());
}

// Sets function to the export of module, nullptr when either is missing.
template <typename Fn>
static void find(Fn& function, HMODULE module, const char* name)
{
    // Fn is deduced from the field, so nothing checks that the field's signature fits the named
    // export. The step through void* keeps compilers from warning about a cast between unlike
    // function types.
    function = module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Looks every function up.
static SystemFunctions look_up()
{
    SystemFunctions f = {};
    HMODULE ntdll = system_dll(L"ntdll.dll"), kernel32 = system_dll(L"kernel32.dll"), user32 = system_dll(L"user32.dll");
    // A DLL that cannot be loaded gives nullptr here, and find then sets its functions to nullptr.
    HMODULE shcore = system_dll(L"shcore.dll"), wtsapi32 = system_dll(L"wtsapi32.dll");
    find(f.RtlGetVersion, ntdll, "RtlGetVersion");
    find(f.NtQueryTimerResolution, ntdll, "NtQueryTimerResolution");
    find(f.IsWow64Process2, kernel32, "IsWow64Process2");
    find(f.IsWow64Process, kernel32, "IsWow64Process");
    find(f.QueryFullProcessImageNameW, kernel32, "QueryFullProcessImageNameW");
    find(f.GetThreadDpiAwarenessContext, user32, "GetThreadDpiAwarenessContext");
    find(f.SetThreadDpiAwarenessContext, user32, "SetThreadDpiAwarenessContext");
    find(f.GetAwarenessFromDpiAwarenessContext, user32, "GetAwarenessFromDpiAwarenessContext");
    find(f.IsProcessDPIAware, user32, "IsProcessDPIAware");
    find(f.LogicalToPhysicalPointForPerMonitorDPI, user32, "LogicalToPhysicalPointForPerMonitorDPI");
    find(f.LogicalToPhysicalPoint, user32, "LogicalToPhysicalPoint");
    find(f.GetProcessDpiAwareness, shcore, "GetProcessDpiAwareness");
    find(f.GetDpiForMonitor, shcore, "GetDpiForMonitor");
    find(f.WTSQuerySessionInformationW, wtsapi32, "WTSQuerySessionInformationW");
    find(f.WTSFreeMemory, wtsapi32, "WTSFreeMemory");
    find(f.wine_get_version, ntdll, "wine_get_version");
    return f;
}

const SystemFunctions& system_functions()
{
    // A local static is initialized once, even when several threads make the first call together.
    static const SystemFunctions functions = look_up();
    return functions;
}

TimerResolution timer_resolution()
{
    auto query = system_functions().NtQueryTimerResolution;
    ULONG coarsest = 0, finest = 0, current = 0;
    // An NTSTATUS of 0 is success. The values count 100 ns units, so 156250 means 15.625 ms.
    if (query == nullptr || query(&coarsest, &finest, &current) != 0)
        return {0, 0, 0};
    return {static_cast<uint32_t>(coarsest), static_cast<uint32_t>(finest), static_cast<uint32_t>(current)};
}

uint32_t process_integrity(HANDLE process)
{
    HANDLE token;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return 0;
    // Holds the label and also the SID its pointer leads to, so the SID must be read before this
    // function returns.
    uint8_t buffer[128];
    DWORD size = 0;
    uint32_t level = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
        const uint8_t count = *GetSidSubAuthorityCount(sid);
        // The level is the SID's last part: S-1-16-8192 gives 8192, which is INTEGRITY_MEDIUM.
        // Without the test, a count of 0 would ask for part -1.
        level = count > 0 ? *GetSidSubAuthority(sid, count - 1) : 0;
    }
    CloseHandle(token);
    return level;
}

std::string error_text(DWORD error)
{
    wchar_t text[256] = L"";
    // Inserts are ignored because no arguments are passed for placeholders such as %1. If the call
    // fails, text stays empty and the result is just the number.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text / sizeof text[0], nullptr);
    std::string message = utf8(text);
    // System messages usually end in a period and a line break: error 5 becomes "error 5: Access
    // is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return format("error %lu", error) + (message.empty() ? "" : ": " + message);
}

std::wstring program_folder()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring file = path;
    const size_t slash = file.find_last_of(L"\\/");
    // Without a separator, as when the path could not be read, the current folder stands in.
    return slash == std::wstring::npos ? L"." : file.substr(0, slash);
}

bool write_file(const std::wstring& path, const std::string& bytes)
{
    // Share mode 0 keeps others from opening the file until it is closed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure, and so does a string too long for a DWORD, since written is
    // compared with the full size.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // CloseHandle comes first so that the handle is closed even when the write failed.
    return CloseHandle(file) && ok;
}
