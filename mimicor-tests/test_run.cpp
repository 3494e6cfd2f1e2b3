// Running one test of the kit, and why it failed.
#include "mimicor-tests/test_run.h"

#include "desktop/desktop.h"
#include "text/format.h"
#include "desktop/system.h"
#include "text/utf16.h"
#include "mimicor-tests/child.h"
#include "mimicor-tests/front.h"
#include "mimicor-tests/work_folders.h"

// Where the kit holds a test's program: in its folder, or a 64-bit one in its folder x64,
// where the program finds the 64-bit Mimicor.dll beside it.
static std::wstring program_path(const KitTest& test, const std::wstring& kit)
{
    return kit + (test.x64 ? L"\\x64\\" : L"\\") + utf16(test.program);
}

// Whether this Windows runs 64-bit programs: the runner, a 32-bit program, runs under WOW64.
static bool windows_64_bit()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The command line of a test's program, in the kit's folder.
static std::wstring command_line(const KitTest& test, const std::wstring& kit)
{
    std::wstring line = quote_argument(program_path(test, kit));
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

// The reason on the line a program's input guard printed as it stopped it, "" without one.
static std::string guard_reason(const std::string& output)
{
    const std::string start = std::string("\n") + INPUT_STOPPED_LINE;
    const size_t at = ("\n" + output).rfind(start);
    if (at == std::string::npos)
        return "";
    const size_t end = output.find('\n', at);
    return output.substr(at + start.size() - 1, end == std::string::npos ? std::string::npos : end - at - start.size() + 1);
}

// Why a program that ended did not pass, "" when it passed; output is what it printed.
static std::string failure(const KitTest& test, const Ended& ended, const std::string& output, DWORD limit)
{
    if (!ended.started)
        return format("it could not be started, %s", error_text(ended.error).c_str());
    if (ended.stopped)
        return "stopped by Ctrl+C, or the console closing, before it ended";
    if (ended.timedOut)
        return format("still running after %lu s, so it was ended", limit);
    if (ended.exitCode == static_cast<DWORD>(test.exit))
        return "";
    const std::string guard = guard_reason(output);
    if (ended.exitCode == INPUT_STOPPED_EXIT && !guard.empty())
        return "stopped by its input guard: " + guard;
    if (ended.exitCode >= 0xc0000000u)
        return format("it crashed: exception 0x%08lx", ended.exitCode);
    return format("exit code %lu, expected %ld", ended.exitCode, static_cast<long>(test.exit));
}

// Runs a test's program in a fresh work folder, its output into a file there; front is the
// runner's window, in front, for a test that types or clicks.
static Result run_in_folder(const KitTest& test, const RunPlace& place, HWND front, DWORD limit, HANDLE stop)
{
    if (!file_exists(program_path(test, place.kit)))
        return {test.name, Verdict::Fail, 0,
                "missing from the kit: " + std::string(test.x64 ? "x64\\" : "") + test.program, ""};
    const std::wstring folder = fresh_folder(place.root, test.name);
    const std::wstring output_path = folder + L"\\output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return {test.name, Verdict::Fail, 0, "its work folder cannot be written, " + error_text(GetLastError()) + ": " +
                                                 utf8(folder), ""};
    const Ended ended = run_program(command_line(test, place.kit), folder, output, limit * 1000, front, stop);
    CloseHandle(output);
    const std::string printed = read_text(output_path);
    const std::string why = failure(test, ended, printed, limit);
    return {test.name, why.empty() ? Verdict::Ok : Verdict::Fail, ended.seconds, why, printed};
}

Result result_of(const KitTest& test, const RunPlace& place, HWND window, std::string& blocked, DWORD limit,
                 HANDLE stop)
{
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        return {test.name, Verdict::Skip, 0, "not run: the run was stopped", ""};
    // Before any question of input: it cannot run here at all.
    if (test.x64 && !windows_64_bit())
        return {test.name, Verdict::Skip, 0, "not run: " + std::string(X64_ON_32_BIT_WINDOWS), ""};
    if (!test.input)
        return run_in_folder(test, place, nullptr, limit, stop);
    if (!blocked.empty())
        return {test.name, Verdict::Skip, 0, "not run: " + blocked, ""};
    const Front front = take_front(window);
    blocked = front.why;
    Result result = blocked.empty() ? run_in_folder(test, place, window, limit, stop)
                                    : Result{test.name, Verdict::Skip, 0, "not run: " + blocked, ""};
    result.properties.push_back({"front", front_by_name(front.by)});
    return result;
}

void require_input(Result& result, const KitTest& test, const std::string& blocked)
{
    if (test.input && result.verdict == Verdict::Skip && !blocked.empty() && result.reason == "not run: " + blocked)
        result.verdict = Verdict::Fail;
}
