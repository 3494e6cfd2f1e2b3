// mimicor-check: proves Mimicor.dll on this Windows and says why input does not arrive.
//   mimicor-check [--live] [--json FILE] [PATH\TO\Mimicor.dll]
// Exit 0 when nothing failed, 1 when a check failed, 2 when the DLL could not be checked at all.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "built_dll.h"
#include "check/diagnosis.h"
#include "check/environment.h"
#include "check/file_check.h"
#include "check/live.h"
#include "check/loading.h"
#include "check/report.h"

// Mimicor.dll is about 5 KB; anything this large is something else.
static const uint64_t LARGEST_FILE = 64u << 20;

static const char* const USAGE = "usage: mimicor-check [--live] [--json FILE] [PATH\\TO\\Mimicor.dll]";

struct Options {
    bool live = false;
    std::wstring json;  // "" for none
    std::wstring dll;
    bool help = false;
    std::string error;  // why the command line is wrong
};

// The run's report and what it is doing, for the crash handler.
static Report* running = nullptr;
static std::wstring json_path;
static const char* phase = "starting";

// UTF-16 to UTF-8.
static std::string utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

// Mimicor.dll in this program's folder.
static std::wstring dll_beside_program()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    const size_t slash = folder.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1)) + L"Mimicor.dll";
}

// Reads the command line.
static Options parse(int argc, wchar_t** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--live")
            options.live = true;
        else if (arg == L"--json" && i + 1 < argc)
            options.json = argv[++i];
        else if (arg == L"--help" || arg == L"-h" || arg == L"/?")
            options.help = true;
        else if (arg.size() > 1 && arg[0] == L'-')
            options.error = "unknown option " + utf8(arg);
        else if (options.dll.empty())
            options.dll = arg;
        else
            options.error = "more than one DLL given";
    }
    if (options.dll.empty())
        options.dll = dll_beside_program();
    return options;
}

// Reads the whole file; sets the report's fatal reason when it cannot.
static std::vector<uint8_t> read_file(const std::wstring& path, Report& report)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        report.fatal = "cannot open it, " + error_text(GetLastError());
        return {};
    }
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    std::vector<uint8_t> bytes;
    if (static_cast<uint64_t>(size.QuadPart) > LARGEST_FILE) {
        report.fatal = format("%llu bytes, far too large to be Mimicor.dll", static_cast<unsigned long long>(size.QuadPart));
    } else {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!bytes.empty() && (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                               read != bytes.size()))
            report.fatal = "cannot read it, " + error_text(GetLastError());
    }
    CloseHandle(file);
    return bytes;
}

// Writes the JSON report, if one was asked for; false when the file cannot be written.
static bool write_json(const Report& report, const std::wstring& path)
{
    if (path.empty())
        return true;
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr)
        return false;
    const std::string json = report_json(report);
    const bool ok = fwrite(json.data(), 1, json.size(), file) == json.size();
    return fclose(file) == 0 && ok;
}

// Ends the run: the findings and the summary, or the one-line reason, then the JSON.
static int finish(Report& report, const std::wstring& json)
{
    if (!report.fatal.empty()) {
        printf("%s\n", fatal_line(report).c_str());
    } else {
        const std::string findings = findings_text(report);
        printf("%s%s\n%s\n", findings.empty() ? "" : "\n", findings.c_str(), summary_line(report).c_str());
    }
    fflush(stdout);
    if (!write_json(report, json)) {
        printf("mimicor-check: cannot write %s\n", utf8(json).c_str());
        return EXIT_CANNOT_CHECK;
    }
    return exit_code(report);
}

// Where an address lies, as "module+offset", or the bare address outside any module.
static std::string code_address(const void* address)
{
    MEMORY_BASIC_INFORMATION region = {};
    wchar_t path[MAX_PATH] = L"";
    if (VirtualQuery(address, &region, sizeof region) == 0 ||
        GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH) == 0)
        return format("%p", address);
    const std::string name = utf8(path);
    const size_t slash = name.find_last_of('\\');
    return name.substr(slash == std::string::npos ? 0 : slash + 1) +
           format("+0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) -
                                                       reinterpret_cast<uintptr_t>(region.AllocationBase)));
}

// Reports a crash inside the DLL as a failed check instead of dying without a word.
static LONG WINAPI crashed(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (running != nullptr) {
        const std::string section = running->checks.empty() ? "file" : running->checks.back().section;
        add_check(*running, section.c_str(), "crash", Verdict::Fail,
                  format("exception 0x%08lx at %s during %s", record->ExceptionCode,
                         code_address(record->ExceptionAddress).c_str(), phase));
        finish(*running, json_path);
    }
    ExitProcess(EXIT_FAILED);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The file checks, loading and the calling probes, the environment, and the live checks if asked.
static void run(const Options& options, Report& report)
{
    const std::vector<uint8_t> bytes = read_file(options.dll, report);
    if (!report.fatal.empty())
        return;
    check_file(bytes, {BUILT_DLL_SHA256, BUILT_DLL_VERSION}, report);
    if (!report.fatal.empty())
        return;
    printf("%s, checking %s\n\n%s", report.checker.c_str(), report.dll.c_str(), checks_text(report, 0).c_str());
    report.out = stdout;
    phase = "LoadLibrary";
    const Exports exports = load_exports(options.dll, report);
    if (!report.fatal.empty())
        return;
    phase = "the calling-convention probes";
    check_calling(exports, report);
    phase = "the environment checks";
    Observations seen;
    check_environment(report, seen);
    phase = "the live checks";
    if (options.live && exports.kevent != nullptr && exports.mevent != nullptr && exports.mspos != nullptr)
        check_live(exports, report, seen);
    else if (options.live)
        add_check(report, "live", "live", Verdict::Fail, "not run: the DLL lacks an export");
    report.findings = diagnose(seen);
}

int wmain(int argc, wchar_t** argv)
{
    const Options options = parse(argc, argv);
    if (options.help || !options.error.empty()) {
        printf("%s%s%s\n", options.error.empty() ? "" : "mimicor-check: ", options.error.c_str(),
               options.error.empty() ? USAGE : (std::string("\n") + USAGE).c_str());
        return options.help ? EXIT_PASSED : EXIT_CANNOT_CHECK;
    }
    const UINT codePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    Report report;
    report.checker = "mimicor-check " BUILT_DLL_VERSION;
    report.dll = utf8(options.dll);
    report.live = options.live;
    running = &report;
    json_path = options.json;
    SetUnhandledExceptionFilter(crashed);
    run(options, report);
    const int code = finish(report, options.json);
    if (codePage != 0)
        SetConsoleOutputCP(codePage);
    return code;
}
