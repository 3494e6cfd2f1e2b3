// mimicor-tests: runs the tests of the kit it lies in on this Windows, each program in a
// fresh work folder with a time limit, after a report of the machine and a proof that it can
// drive the desktop.
//   mimicor-tests [--yes] [--require-input] [--time-limit S] [--list] [--only NAME...] [--junit FILE] [--keep DIR]
// Exit 0 when no test failed, 1 when one did, 2 when the run could not start. It starts a
// copy of itself, mimicor-tests --guard PID, which releases what its programs held down if
// the runner is killed (mimicor-tests/guard.h).
#include <windows.h>

#include <string>
#include <vector>

#include "text/console.h"
#include "desktop/desktop.h"
#include "checks/environment.h"
#include "text/format.h"
#include "desktop/hooks.h"
#include "checks/report.h"
#include "desktop/system.h"
#include "text/utf16.h"
#include "mimicor-tests/child.h"
#include "mimicor-tests/front.h"
#include "mimicor-tests/guard.h"
#include "mimicor-tests/options.h"
#include "mimicor-tests/results.h"
#include "mimicor-tests/test_run.h"
#include "mimicor-tests/work_folders.h"
#include "kit_table.h"

// Set by Ctrl+C and the console closing; the run stops at once, ending the program that runs.
static HANDLE stop = nullptr;
// Set once the run has put the desktop back and written its results.
static HANDLE finished = nullptr;
static volatile LONG hooks_running = 0;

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

// Reports the machine as mimicor-check does, with the Wine version and the front at the
// start; returns whether input can arrive here.
static InputVerdict report_machine(Report& machine, const std::wstring& kit, size_t count)
{
    print(format("mimicor-tests %s: %u tests of the kit in ", KIT_VERSION, static_cast<unsigned>(count)) +
          utf8(kit) + "\n\n");
    Observations seen;
    const InputVerdict input = check_environment(machine, seen);
    check_wine(machine);
    check_front_start(machine);
    print(checks_text(machine, 0));
    return input;
}

// Says what the tests that type or click do and asks whether to run them; false on no answer.
static bool ask(size_t count)
{
    const bool yes = ask_yes(format(
        "\n%u of these tests type and click: for about a minute they open windows of their own, type into "
        "them\nand click them. Keep your hands off the keyboard and mouse meanwhile; Ctrl+C here stops the "
        "run and\nreleases every key and button. (--yes runs them without asking.)\n"
        "Run them now? Type y and press Enter to run them, or just Enter to skip them: ",
        static_cast<unsigned>(count)));
    print(yes ? "\n" : "\nThe tests that type and click are not run, and nothing is typed or clicked.\n");
    return yes;
}

// Whether the runner may drive the desktop: the hooks, its window in front, its own move seen.
// Returns "" when it may, else why the tests that type or click cannot run; prints the verdict.
static std::string prove_desktop(HWND& window)
{
    std::string why, how;
    if (!hooks_start()) {
        why = "the low-level keyboard and mouse hooks could not be set";
    } else {
        InterlockedExchange(&hooks_running, 1);
        window = open_front_window();
        const Front taken = window == nullptr
                                ? Front{FrontBy::Refused, "the runner's window could not be made, " + error_text(GetLastError())}
                                : take_front(window);
        why = taken.why;
        how = front_by_name(taken.by);
        if (why.empty())
            why = prove_input();
    }
    const CheckResult front = {ReportSection::Live, "front", why.empty() ? Verdict::Ok : Verdict::Skip,
                               why.empty() ? "the runner's window came to the front (" + how +
                                                 "), and its own mouse move reached its low-level hook"
                                           : why};
    print("\nThe desktop\n" + check_line(front) + "\n");
    return why;
}

// Why the tests that type or click may not run, "" when they may: no input can arrive, no
// one said yes, or the desktop cannot be driven; window is the runner's, once made.
static std::string may_input_run(const Options& options, const std::vector<const KitTest*>& tests,
                                 InputVerdict input, HWND& window)
{
    size_t inputs = 0;
    for (const KitTest* test : tests)
        inputs += test->input;
    if (inputs == 0)
        return "";
    std::string blocked = no_input_reason(input);
    if (blocked.empty() && !options.yes && !ask(inputs))
        blocked = "no one answered y to the question (--yes runs them without asking)";
    if (blocked.empty())
        blocked = prove_desktop(window);
    if (blocked.empty())
        start_guard();
    return blocked;
}

// The longest name, for the results' column.
static size_t name_width(const std::vector<const KitTest*>& tests)
{
    size_t width = 0;
    for (const KitTest* test : tests)
        width = std::string(test->name).size() > width ? std::string(test->name).size() : width;
    return width;
}

// Runs the tests in order, printing each result; the work folders of those that passed go
// unless kept.
static std::vector<Result> run_tests(const Options& options, const std::vector<const KitTest*>& tests,
                                     const RunPlace& place, HWND window, std::string& blocked)
{
    print("\nThe tests\n");
    std::vector<Result> results;
    for (const KitTest* test : tests) {
        Result result = result_of(*test, place, window, blocked, options.timeLimit, stop);
        // Ended early, a program may have left a key or button down.
        if (test->input)
            release_pressed();
        if (options.requireInput)
            require_input(result, *test, blocked);
        if (result.verdict != Verdict::Fail && options.keep.empty())
            remove_tree(place.root + L"\\" + utf16(test->name));
        print(result_line(result, name_width(tests)));
        results.push_back(result);
    }
    return results;
}

// Puts the desktop back: nothing left pressed, the hooks and the runner's window gone.
static void put_desktop_back(HWND window)
{
    release_pressed();
    if (hooks_running != 0)
        hooks_stop();
    if (window != nullptr)
        DestroyWindow(window);
}

// The lines after the results: the summary, where the work folders are kept, and why tests
// that type or click did not run.
static std::string closing_lines(const Options& options, const std::vector<const KitTest*>& tests,
                                 const std::vector<Result>& results, const std::wstring& root, const std::string& blocked)
{
    std::string last = "\n" + summary_line(results) + "\n";
    bool kept = !options.keep.empty();
    unsigned not_run = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        kept = kept || results[i].verdict == Verdict::Fail;
        not_run += tests[i]->input && results[i].reason == "not run: " + blocked;
    }
    if (kept)
        last += "The work folders are kept in " + utf8(root) + "\n";
    else
        RemoveDirectoryW(root.c_str());
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        return last + "The run was stopped by Ctrl+C, or the console closing.\n";
    if (not_run == 0)
        return last;
    const bool one = not_run == 1;
    return last + format("%u test%s that type%s or click%s did not run%s: ", not_run, one ? "" : "s", one ? "s" : "",
                         one ? "s" : "",
                         !options.requireInput ? "" : one ? ", and fails for it (--require-input)"
                                                          : ", and fail for it (--require-input)") +
           blocked + "\n";
}

// Writes the JUnit XML, the machine as its properties; false when the file cannot be written.
static bool write_junit(const std::wstring& path, const std::vector<Result>& results, const Report& machine)
{
    std::vector<Property> properties;
    for (const CheckResult& check : machine.checks)
        properties.push_back({check.name, check.detail});
    return write_file(path, junit_xml(results, properties));
}

// The run: the machine's report, whether input may run, the tests, the desktop put back, the
// summary, the files.
static int run(const Options& options, const std::vector<const KitTest*>& tests, const std::wstring& kit)
{
    Report machine;
    const InputVerdict input = report_machine(machine, kit, tests.size());
    HWND window = nullptr;
    std::string blocked = may_input_run(options, tests, input, window);
    const RunPlace place = {kit, work_root(options.keep)};
    const std::vector<Result> results = run_tests(options, tests, place, window, blocked);
    put_desktop_back(window);
    print(closing_lines(options, tests, results, place.root, blocked));
    // A stopped run did not pass, even when the program it stopped ended as if it had.
    int code = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0 ? EXIT_FAILED : run_exit_code(results);
    if (!options.junit.empty() && !write_junit(options.junit, results, machine)) {
        print("mimicor-tests: cannot write " + utf8(options.junit) + "\n");
        code = EXIT_CANNOT_CHECK;
    }
    return code;
}

int wmain(int argc, wchar_t** argv)
{
    const Options options = parse_options(argc, argv);
    const Chosen chosen = choose_tests(options);
    const std::string error = !options.error.empty() ? options.error : chosen.error;
    if (options.help || !error.empty()) {
        print((error.empty() ? "" : "mimicor-tests: " + error + "\n") + USAGE + "\n");
        return options.help ? EXIT_PASSED : EXIT_CANNOT_CHECK;
    }
    if (options.list) {
        list_tests(chosen.tests);
        return EXIT_PASSED;
    }
    if (!options.guard.empty())
        return run_guard(options.guard);
    const std::wstring kit = program_folder();
    if (!file_exists(kit + L"\\Mimicor.dll")) {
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
    const int code = run(options, chosen.tests, kit);
    SetEvent(finished);
    // Started by a double-click, the console would close before anyone could read it.
    wait_before_closing(owns_console());
    return code;
}
