// mimicor-tests: runs the tests of the kit it lies in on this Windows, each program in a
// fresh work folder with a time limit, after a report of the machine and a proof that it can
// drive the desktop.
//   mimicor-tests [--yes] [--list] [--only NAME...] [--junit FILE] [--keep DIR]
// Exit 0 when no test failed, 1 when one did, 2 when the run could not start.
#include <windows.h>

#include <string>
#include <vector>

#include "text/console.h"
#include "desktop/desktop.h"
#include "checks/diagnosis.h"
#include "checks/environment.h"
#include "text/format.h"
#include "desktop/hooks.h"
#include "checks/loading.h"
#include "checks/report.h"
#include "desktop/system.h"
#include "text/utf16.h"
#include "mimicor-tests/child.h"
#include "mimicor-tests/front.h"
#include "mimicor-tests/results.h"
#include "kit_tests.h"

// How long one program may run before it is ended and fails.
static const DWORD TIME_LIMIT_S = KIT_TIME_LIMIT_S;

static const char* const USAGE =
    "usage: mimicor-tests [--yes] [--list] [--only NAME...] [--junit FILE] [--keep DIR]\n"
    "  --yes      run the tests that type and click without asking first\n"
    "  --list     name the tests, and which of them type and click, and run none\n"
    "  --only     run only the tests named\n"
    "  --junit    write the results as JUnit XML to FILE too\n"
    "  --keep     make the work folders in DIR and keep them (else they go, but for those of failed tests)";

struct Options {
    bool yes = false;
    bool list = false;
    bool help = false;
    std::vector<std::string> only;
    std::wstring junit;  // "" for none
    std::wstring keep;   // "" for a temporary folder
    std::string error;   // why the command line is wrong
};

// Set by Ctrl+C and the console closing; the run stops at once, ending the program that runs.
static HANDLE stop = nullptr;
// Set once the run has put the desktop back and written its results.
static HANDLE finished = nullptr;
static volatile LONG hooks_running = 0;

// Reads the command line.
static Options parse(int argc, wchar_t** argv)
{
    Options options;
    bool names = false;     // the arguments after --only are names
    bool awaiting = false;  // --only has named none yet
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg.size() < 2 || arg[0] != L'-') {
            if (names)
                options.only.push_back(utf8(arg));
            else
                options.error = "unexpected argument " + utf8(arg);
            awaiting = false;
            continue;
        }
        if (awaiting)
            options.error = "--only names no test";
        names = awaiting = false;
        if (arg == L"--yes") {
            options.yes = true;
        } else if (arg == L"--list") {
            options.list = true;
        } else if (arg == L"--only") {
            names = awaiting = true;
        } else if ((arg == L"--junit" || arg == L"--keep") && i + 1 < argc) {
            (arg == L"--junit" ? options.junit : options.keep) = argv[++i];
        } else if (arg == L"--help" || arg == L"-h") {
            options.help = true;
        } else {
            options.error = "unknown option " + utf8(arg);
        }
    }
    if (awaiting)
        options.error = "--only names no test";
    return options;
}

// The folder this program lies in, the kit's, without its last backslash.
static std::wstring kit_folder()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring file = path;
    return file.substr(0, file.find_last_of(L"\\/"));
}

// The tests that --only names, in the kit's order, or all of them; sets error for a name the kit lacks.
static std::vector<const KitTest*> chosen(const Options& options, std::string& error)
{
    std::vector<const KitTest*> tests;
    for (const std::string& name : options.only) {
        bool known = false;
        for (const KitTest& test : KIT_TESTS)
            known = known || name == test.name;
        if (!known)
            error = "the kit has no test named " + name + " (--list names them)";
    }
    for (const KitTest& test : KIT_TESTS) {
        bool wanted = options.only.empty();
        for (const std::string& name : options.only)
            wanted = wanted || name == test.name;
        if (wanted)
            tests.push_back(&test);
    }
    return tests;
}

// Names every test, and which of them type and click.
static void list(const std::vector<const KitTest*>& tests)
{
    for (const KitTest* test : tests)
        print(std::string(test->name) + (test->input ? "  (types and clicks)" : "") + "\n");
}

// The command line of a test's program, in the kit's folder.
static std::wstring command_line(const KitTest& test, const std::wstring& kit)
{
    std::wstring line = quote_argument(kit + L"\\" + utf16(test.program));
    for (int i = 0; i < KIT_ARGS && test.args[i] != nullptr; ++i) {
        std::wstring arg = utf16(test.args[i]);
        if (arg.rfind(L"<kit>", 0) == 0) {
            arg = kit + arg.substr(5);
            for (wchar_t& c : arg)
                c = c == L'/' ? L'\\' : c;
        }
        line += L" " + quote_argument(arg);
    }
    return line;
}

// Whether a file or folder is there.
static bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a folder and everything in it.
static void remove_tree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// The folder the work folders go in: DIR of --keep, else a new one in the temporary folder.
static std::wstring work_root(const Options& options)
{
    if (!options.keep.empty()) {
        CreateDirectoryW(options.keep.c_str(), nullptr);
        return options.keep;
    }
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"mimicor-tests-" + std::to_wstring(GetCurrentProcessId());
    remove_tree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    return root;
}

// A file's bytes, its line ends as \n.
static std::string read_text(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    std::string text;
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        for (DWORD i = 0; i < read; ++i)
            if (buffer[i] != '\r')
                text += buffer[i];
    CloseHandle(file);
    return text;
}

// Why a program that ended did not pass, "" when it passed.
static std::string failure(const KitTest& test, const Ended& ended)
{
    if (!ended.started)
        return format("it could not be started, %s", error_text(ended.error).c_str());
    if (ended.stopped)
        return "stopped by Ctrl+C, or the console closing, before it ended";
    if (ended.timedOut)
        return format("still running after %lu s, so it was ended", TIME_LIMIT_S);
    if (ended.exitCode == static_cast<DWORD>(test.exit))
        return "";
    if (ended.exitCode >= 0xc0000000u)
        return format("it crashed: exception 0x%08lx", ended.exitCode);
    return format("exit code %lu, expected %ld", ended.exitCode, static_cast<long>(test.exit));
}

// Runs one program in a fresh work folder; front is the runner's window, in front, for a test that types or clicks.
static Result run_test(const KitTest& test, const std::wstring& kit, const std::wstring& root, HWND front)
{
    const std::wstring folder = root + L"\\" + utf16(test.name);
    remove_tree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring output_path = folder + L"\\output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return {test.name, Verdict::Fail, 0, "its work folder cannot be written, " + error_text(GetLastError()) + ": " +
                                                 utf8(folder), ""};
    const Ended ended = run_program(command_line(test, kit), folder, output, TIME_LIMIT_S * 1000, front, stop);
    CloseHandle(output);
    const std::string why = failure(test, ended);
    return {test.name, why.empty() ? Verdict::Ok : Verdict::Fail, ended.seconds, why, read_text(output_path)};
}

// Why the tests that type or click cannot run on this desktop, from the machine's report; "" when they can.
static std::string desktop_blocked(const Report& machine)
{
    for (const CheckResult& check : machine.checks)
        if (check.verdict == Verdict::Fail && (check.name == "desktop" || check.name == "session"))
            return "the " + check.name + " check failed, so no input can arrive here";
    return "";
}

// Adds the Wine version, where Wine runs the kit.
static void check_wine(Report& report)
{
    typedef const char*(__cdecl * WineVersion)();
    const WineVersion version = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    add_check(report, ReportSection::Environment, "wine", Verdict::Ok,
              version != nullptr ? "Wine " + std::string(version()) : "not Wine: Windows itself");
}

// Whether a line the user typed says yes.
static bool yes(const std::string& answer)
{
    return answer == "y" || answer == "Y" || answer == "yes";
}

// A line from standard input, a console's or a file's or pipe's; "" at its end or without one.
static std::string read_answer()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode))
        return read_line();
    std::string line;
    char c;
    DWORD read = 0;
    while (ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n')
        if (c != '\r')
            line += c;
    return line;
}

// Says what the tests that type or click do and asks whether to run them; false on no answer.
static bool ask(size_t count)
{
    print(format("\n%u of these tests type and click: for about a minute they open windows of their own, type into "
                 "them\nand click them. Keep your hands off the keyboard and mouse meanwhile; Ctrl+C here stops the "
                 "run and\nreleases every key and button. (--yes runs them without asking.)\n"
                 "Run them now? Type y and press Enter to run them, or just Enter to skip them: ",
                 static_cast<unsigned>(count)));
    const bool answer = yes(read_answer());
    print(answer ? "\n" : "\nThe tests that type and click are not run, and nothing is typed or clicked.\n");
    return answer;
}

// Whether the runner may drive the desktop: the hooks, its window in front, its own move seen.
// Returns "" when it may, else why the tests that type or click cannot run; prints the verdict.
static std::string prove_desktop(HWND& window)
{
    std::string why;
    if (!hooks_start()) {
        why = "the low-level keyboard and mouse hooks could not be set";
    } else {
        InterlockedExchange(&hooks_running, 1);
        window = open_front_window();
        why = window == nullptr ? "the runner's window could not be made, " + error_text(GetLastError())
                                : take_front(window);
        if (why.empty())
            why = prove_input();
    }
    const CheckResult front = {ReportSection::Live, "front", why.empty() ? Verdict::Ok : Verdict::Skip,
                               why.empty() ? "the runner's window came to the front, and its own mouse move reached its "
                                             "low-level hook"
                                           : why};
    print("\nThe desktop\n" + check_line(front) + "\n");
    return why;
}

// Releases every key and button that injected input left down, once the hooks run.
static void release_pressed()
{
    if (hooks_running != 0)
        release_input();
}

// Ctrl+C, Ctrl+Break and closing the console: the program that runs ends, and nothing stays pressed.
static BOOL WINAPI console_event(DWORD event)
{
    SetEvent(stop);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        end_running_program();
        release_pressed();
        WaitForSingleObject(finished, 3000);
    }
    return TRUE;
}

// A crash of the runner itself: its programs end with its job; what they pressed is released.
static LONG WINAPI crashed(EXCEPTION_POINTERS*)
{
    end_running_program();
    release_pressed();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Writes the JUnit XML; false when the file cannot be written.
static bool write_junit(const std::wstring& path, const std::vector<Result>& results, const Report& machine)
{
    std::vector<Property> properties;
    for (const CheckResult& check : machine.checks)
        properties.push_back({check.name, check.detail});
    const std::string xml = junit_xml(results, properties);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr) &&
                    written == xml.size();
    return CloseHandle(file) && ok;
}

// The longest name, for the results' column.
static size_t name_width(const std::vector<const KitTest*>& tests)
{
    size_t width = 0;
    for (const KitTest* test : tests)
        width = std::string(test->name).size() > width ? std::string(test->name).size() : width;
    return width;
}

// The result of one test: not run when the run was stopped or the desktop cannot be driven
// (blocked says why; the front lost before a test blocks the rest), else run.
static Result test_result(const KitTest& test, const std::wstring& kit, const std::wstring& root, HWND window,
                          std::string& blocked)
{
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        return {test.name, Verdict::Skip, 0, "not run: the run was stopped", ""};
    if (!test.input)
        return run_test(test, kit, root, nullptr);
    if (blocked.empty())
        blocked = take_front(window);
    if (!blocked.empty())
        return {test.name, Verdict::Skip, 0, "not run: " + blocked, ""};
    return run_test(test, kit, root, window);
}

// Runs the tests in order, after the machine's report and, for those that type or click, the question and the proof.
static int run(const Options& options, const std::vector<const KitTest*>& tests, const std::wstring& kit)
{
    print(format("mimicor-tests %s: %u tests of the kit in ", KIT_VERSION, static_cast<unsigned>(tests.size())) +
          utf8(kit) + "\n\n");
    Report machine;
    Observations seen;
    check_environment(machine, seen);
    check_wine(machine);
    print(checks_text(machine, 0));

    size_t inputs = 0;
    for (const KitTest* test : tests)
        inputs += test->input;
    std::string blocked = inputs > 0 ? desktop_blocked(machine) : "";
    HWND window = nullptr;
    if (inputs > 0 && blocked.empty() && !options.yes && !ask(inputs))
        blocked = "no one answered y to the question (--yes runs them without asking)";
    if (inputs > 0 && blocked.empty())
        blocked = prove_desktop(window);

    const std::wstring root = work_root(options);
    print("\nThe tests\n");
    std::vector<Result> results;
    bool kept = !options.keep.empty();
    unsigned not_run = 0;
    for (const KitTest* test : tests) {
        results.push_back(test_result(*test, kit, root, window, blocked));
        const Result& result = results.back();
        if (result.verdict == Verdict::Fail)
            kept = true;
        else if (options.keep.empty())
            remove_tree(root + L"\\" + utf16(test->name));
        not_run += test->input && result.verdict == Verdict::Skip;
        print(result_line(result, name_width(tests)));
    }
    release_pressed();
    if (hooks_running != 0)
        hooks_stop();
    if (window != nullptr)
        DestroyWindow(window);

    std::string last = "\n" + summary_line(results) + "\n";
    if (kept)
        last += "The work folders are kept in " + utf8(root) + "\n";
    else
        RemoveDirectoryW(root.c_str());
    const bool stopped = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
    if (stopped)
        last += "The run was stopped by Ctrl+C, or the console closing.\n";
    else if (not_run > 0)
        last += format("%u test%s that type%s or click%s did not run: ", not_run, not_run == 1 ? "" : "s",
                       not_run == 1 ? "s" : "", not_run == 1 ? "s" : "") + blocked + "\n";
    print(last);
    // A stopped run did not pass, even when the program it stopped ended as if it had.
    int code = stopped ? EXIT_FAILED : run_exit_code(results);
    if (!options.junit.empty() && !write_junit(options.junit, results, machine)) {
        print("mimicor-tests: cannot write " + utf8(options.junit) + "\n");
        code = EXIT_CANNOT_CHECK;
    }
    return code;
}

int wmain(int argc, wchar_t** argv)
{
    Options options = parse(argc, argv);
    std::vector<const KitTest*> tests = chosen(options, options.error);
    if (options.help || !options.error.empty()) {
        print((options.error.empty() ? "" : "mimicor-tests: " + options.error + "\n") + USAGE + "\n");
        return options.help ? EXIT_PASSED : EXIT_CANNOT_CHECK;
    }
    if (options.list) {
        list(tests);
        return EXIT_PASSED;
    }
    const std::wstring kit = kit_folder();
    if (!exists(kit + L"\\Mimicor.dll")) {
        print("mimicor-tests: cannot run: Mimicor.dll is not in " + utf8(kit) + ", the kit's folder\n");
        return EXIT_CANNOT_CHECK;
    }
    // The programs inherit the error mode: a crash ends one at once, without a dialog that waits for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Ctrl+C reaches this program and, inherited, the programs it runs, however it was started.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(console_event, TRUE);
    SetUnhandledExceptionFilter(crashed);
    const int code = run(options, tests, kit);
    SetEvent(finished);
    // Started by a double-click, the console would close before anyone could read it.
    if (owns_console()) {
        print("\nPress Enter to close this window.");
        read_line();
    }
    return code;
}
