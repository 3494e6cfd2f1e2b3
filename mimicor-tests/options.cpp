// The runner's options and the tests they choose.
#include "mimicor-tests/options.h"

#include "text/console.h"
#include "text/utf16.h"
#include "kit_table.h"

const char* const USAGE =
    "usage: mimicor-tests [--yes] [--require-input] [--time-limit S] [--list] [--only NAME...] [--junit FILE]\n"
    "                     [--keep DIR]\n"
    "  --yes            run the tests that type and click without asking first\n"
    "  --require-input  fail, not skip, each test that types or clicks and cannot run here\n"
    "  --time-limit     end a program still running after S seconds, and fail it (default " KIT_TIME_LIMIT_TEXT ")\n"
    "  --list           name the tests, and which of them type and click, and run none\n"
    "  --only           run only the tests named\n"
    "  --junit          write the results as JUnit XML to FILE too\n"
    "  --keep           make the work folders in DIR and keep them (else they go, but for those of failed tests)";

// The most seconds --time-limit takes: a day.
static const DWORD MAX_TIME_LIMIT_S = 24 * 60 * 60;

// Reads the seconds of --time-limit, 1 to a day; false for anything else.
static bool parse_seconds(const std::wstring& text, DWORD& seconds)
{
    // 86400 has five digits, so longer text is refused before conversion, leading zeros included
    // ("000060"). With digits only and at most 99999, std::stoul cannot throw here.
    if (text.empty() || text.size() > 5 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    seconds = static_cast<DWORD>(std::stoul(text));
    // "0" and "86401" get this far and fail here, with seconds already overwritten; the caller has
    // to go by the result.
    return seconds >= 1 && seconds <= MAX_TIME_LIMIT_S;
}

// An error does not end the loop, so a later one replaces an earlier one, and --help is still
// found after a bad argument; wmain looks at both before it acts on any other option.
Options parse_options(int argc, wchar_t** argv)
{
    Options options;
    options.timeLimit = KIT_TIME_LIMIT_S;
    bool names = false;     // the arguments after --only are names
    bool awaiting = false;  // --only has named none yet
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // An empty argument or a lone "-" counts as a name, not as an option.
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
        // Every option ends the list of names: in "--only a --yes b", b is an unexpected argument.
        // A second --only adds to the names of the first.
        names = awaiting = false;
        if (arg == L"--yes") {
            options.yes = true;
        } else if (arg == L"--require-input") {
            options.requireInput = true;
        } else if (arg == L"--time-limit" && i + 1 < argc) {
            // ++i takes the value out of the loop, even one that starts with a dash. As the last
            // argument, the option fails the i + 1 < argc test and ends as an unknown option.
            if (!parse_seconds(argv[++i], options.timeLimit))
                options.error = "--time-limit takes whole seconds from 1 to 86400, not " + utf8(argv[i]);
        } else if (arg == L"--guard" && i + 1 < argc) {
            options.guard = argv[++i];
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
    // The check in the loop needs a following option to trigger it; this one catches --only at the
    // very end.
    if (awaiting)
        options.error = "--only names no test";
    return options;
}

Chosen choose_tests(const Options& options)
{
    Chosen chosen;
    for (const std::string& name : options.only) {
        bool known = false;
        for (const KitTest& test : KIT_TESTS)
            known = known || name == test.name;
        if (!known)
            chosen.error = "the kit has no test named " + name + " (--list names them)";
    }
    // Going through the table keeps its order and takes a test named twice only once. The pointers
    // refer to the table's own entries.
    for (const KitTest& test : KIT_TESTS) {
        bool wanted = options.only.empty();
        for (const std::string& name : options.only)
            wanted = wanted || name == test.name;
        if (wanted)
            chosen.tests.push_back(&test);
    }
    return chosen;
}

// Takes the chosen tests, so --list with --only prints just those named.
void list_tests(const std::vector<const KitTest*>& tests)
{
    for (const KitTest* test : tests)
        print(std::string(test->name) + (test->input ? "  (types and clicks)" : "") + "\n");
}
