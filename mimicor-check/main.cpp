// mimicor-check: proves Mimicor.dll on this Windows and says why input does not arrive.
//   mimicor-check [--live] [--force] [--json FILE] [PATH\TO\Mimicor.dll]
//   mimicor-check --list-checks
// Exit 0 when nothing failed, 1 when a check failed, 2 when the DLL could not be checked at all.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "built_dll.h"
#include "text/console.h"
#include "checks/diagnosis.h"
#include "checks/environment.h"
#include "checks/file_check.h"
#include "text/format.h"
#include "checks/live.h"
#include "checks/loading.h"
#include "checks/report.h"
#include "desktop/system.h"
#include "text/utf16.h"

// Mimicor.dll is about 5 KB; anything this large is something else.
static const uint64_t LARGEST_FILE = 64u << 20;

static const char* const USAGE = "usage: mimicor-check [--live] [--force] [--json FILE] [PATH\\TO\\Mimicor.dll]\n"
                                 "       mimicor-check --list-checks\n"
                                 "  --live    also type and click into a window of its own, after a countdown\n"
                                 "  --force   load the DLL even when its file checks failed\n"
                                 "  --json    write the verdicts as JSON to FILE too\n"
                                 "  --list-checks  print the section and name of every check, in the order they run";

struct Options {
    bool live = false;
    bool force = false;
    bool list = false;
    std::wstring json;  // "" for none
    std::wstring dll;
    bool help = false;
    std::string error;  // why the command line is wrong
};

// The run's report and what it is doing, for the crash and console handlers.
static Report* running = nullptr;
static std::wstring json_path;
static const char* phase = "starting";
static HANDLE finished = nullptr;  // set once the report is out

// Mimicor.dll in this program's folder.
static std::wstring dll_beside_program()
{
    return program_folder() + L"\\Mimicor.dll";
}

// Reads the command line.
static Options parse(int argc, wchar_t** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--live")
            options.live = true;
        else if (arg == L"--force")
            options.force = true;
        else if (arg == L"--list-checks")
            options.list = true;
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

// The full path of a file as the loader resolves it: relative to the current folder.
static std::wstring full_path(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

// Reads the whole file and its identity; sets the report's fatal reason when it cannot.
static std::vector<uint8_t> read_file(const std::wstring& path, FileIdentity& identity, Report& report)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        report.fatal = "cannot open it, " + error_text(GetLastError());
        return {};
    }
    identity = file_identity(file);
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
    return path.empty() || write_file(path, report_json(report));
}

// Ends the run: the findings and the summary, or the one-line reason, then the JSON.
static int finish(Report& report, const std::wstring& json)
{
    if (!report.fatal.empty()) {
        print(fatal_line(report) + "\n");
    } else {
        const std::string findings = findings_text(report);
        print((findings.empty() ? "" : "\n") + findings + "\n" + summary_line(report) + "\n");
    }
    int code = exit_code(report);
    if (!write_json(report, json)) {
        print("mimicor-check: cannot write " + utf8(json) + "\n");
        code = EXIT_CANNOT_CHECK;
    }
    if (finished != nullptr)
        SetEvent(finished);
    return code;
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

// Reports a crash inside the DLL as a failed check instead of dying without a word, after
// releasing what the live checks pressed and putting the desktop back.
static LONG WINAPI crashed(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    abandon_live();
    if (running != nullptr) {
        const ReportSection section = running->checks.empty() ? ReportSection::File : running->checks.back().section;
        add_check(*running, section, "crash", Verdict::Fail,
                  format("exception 0x%08lx at %s during %s", record->ExceptionCode,
                         code_address(record->ExceptionAddress).c_str(), phase));
        finish(*running, json_path);
    }
    ExitProcess(EXIT_FAILED);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Ctrl+C, Ctrl+Break and closing the console: a live run stops at its next step, releases
// what it pressed and puts the desktop back before the process ends.
static BOOL WINAPI console_event(DWORD event)
{
    if (!stop_live())
        return FALSE;  // nothing to put back: end as usual
    // Ctrl+C lets the run end on its own; closing the console ends the process when this returns.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(finished, 4000);
    return TRUE;
}

// Every check as its section and name, "file sha256", one a line, in the order a run reports them.
static std::string check_list()
{
    const struct {
        ReportSection section;
        std::vector<const char*> names;
    } sections[] = {
        {ReportSection::File, file_check_names()},
        {ReportSection::File, {LOAD_CHECK, CALLING_CHECK}},
        {ReportSection::Environment, environment_check_names()},
        {ReportSection::Live, live_check_names()},
    };
    std::string text;
    for (const auto& section : sections)
        for (const char* name : section.names)
            text += std::string(section_name(section.section)) + " " + name + "\n";
    return text;
}

// Asks the user who double-clicked the checker whether to run the live checks now.
static bool user_wants_live()
{
    return ask_yes("\nThe live checks type into and click a window of mimicor-check's own for about 20 seconds, and\n"
                   "stop as soon as another window comes to the front or you touch the keyboard or mouse.\n"
                   "Run them now? Type y and press Enter to run them, or just Enter to skip them: ");
}

// The file checks, loading and the calling probes, the environment, and the live checks if asked.
static void run(Options& options, Report& report, bool interactive)
{
    FileIdentity identity = {};
    const std::vector<uint8_t> bytes = read_file(options.dll, identity, report);
    if (!report.fatal.empty())
        return;
    const FileVerdict file = check_file(bytes, {BUILT_DLL_SHA256, BUILT_DLL_VERSION}, report);
    if (!report.fatal.empty())
        return;
    print(report.checker + ", checking " + report.dll + "\n\n" + checks_text(report, 0));
    report.out = print;
    Exports exports = {};
    if (!file.loadable && !options.force) {
        const std::string why =
            "not run: the file failed " + file.failed + ", so it was not loaded (--force loads it anyway)";
        add_check(report, ReportSection::File, LOAD_CHECK, Verdict::Skip, why);
        add_check(report, ReportSection::File, CALLING_CHECK, Verdict::Skip, why);
    } else {
        phase = "LoadLibrary";
        exports = load_exports(options.dll, identity, report);
        if (!report.fatal.empty())
            return;
        phase = "the calling-convention probes";
        if (exports.checkedFile)
            check_calling(exports, report);
        else
            add_check(report, ReportSection::File, CALLING_CHECK, Verdict::Skip, "not run: the loader took another file");
    }
    phase = "the environment checks";
    Observations seen;
    const InputVerdict input = check_environment(report, seen);
    if (interactive && !options.live)
        options.live = user_wants_live();
    report.live = options.live;
    phase = "the live checks";
    if (options.live) {
        if (exports.kevent == nullptr || exports.mevent == nullptr || exports.mspos == nullptr)
            skip_live(report, exports.module == nullptr ? "not run: the DLL was not loaded"
                                                        : "not run: the DLL lacks an export");
        else if (!input.canArrive)
            skip_live(report, "not run: " + no_input_reason(input));
        else
            check_live(exports, report, seen);
    }
    report.findings = diagnose(seen);
}

// Runs the check; an allocation that fails ends it with the reason, as any file that cannot be checked does.
static int check(Options& options, Report& report, bool interactive)
{
    try {
        run(options, report, interactive);
    } catch (const std::bad_alloc&) {
        report.fatal = "out of memory while checking it";
    }
    return finish(report, options.json);
}

int wmain(int argc, wchar_t** argv)
{
    Options options = parse(argc, argv);
    if (options.help || !options.error.empty()) {
        print((options.error.empty() ? "" : "mimicor-check: " + options.error + "\n") + USAGE + "\n");
        return options.help ? EXIT_PASSED : EXIT_CANNOT_CHECK;
    }
    if (options.list) {
        print(check_list());
        return EXIT_PASSED;
    }
    // Started by a double-click, the console would close before anyone could read it.
    const bool interactive = owns_console();
    options.dll = full_path(options.dll);
    Report report;
    report.checker = "mimicor-check " BUILT_DLL_VERSION;
    report.dll = utf8(options.dll);
    running = &report;
    json_path = options.json;
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetUnhandledExceptionFilter(crashed);
    SetConsoleCtrlHandler(console_event, TRUE);
    const int code = check(options, report, interactive);
    wait_before_closing(interactive);
    return code;
}
