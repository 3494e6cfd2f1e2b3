// Loading and the calling-convention probes.
#include "check/loading.h"

#include "check/expected.h"
#include "check/probe.h"

// Falls back to the bare number when Windows has no text for the code. Otherwise the result reads
// like "error 5: Access is denied", with no closing period, so callers can embed it in a longer
// line.
std::string error_text(DWORD error)
{
    char text[256] = "";
    // No insert arguments are passed, so placeholders such as %1 must stay as they are. On failure
    // the buffer keeps its initial empty string.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    // System messages usually end in a period and CR LF, so this strips from the back until
    // another character shows.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return format("error %lu", error) + (message.empty() ? "" : ": " + message);
}

Exports load_exports(const std::wstring& path, Report& report)
{
    Exports exports = {};
    // No error dialog from the loader: its answer goes into the report.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    exports.module = LoadLibraryW(path.c_str());
    // Read before SetErrorMode runs again, since a later API call may overwrite the thread's last
    // error.
    const DWORD error = GetLastError();
    SetErrorMode(mode);
    if (exports.module == nullptr) {
        report.fatal = "LoadLibrary refused it, " + error_text(error);
        return exports;
    }
    // Paired by index with EXPECTED_EXPORTS, so both must keep the same order, and
    // EXPECTED_EXPORT_COUNT must not exceed the three slots.
    void** slots[] = {&exports.kevent, &exports.mevent, &exports.mspos};
    std::string missing;
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i) {
        *slots[i] = reinterpret_cast<void*>(GetProcAddress(exports.module, EXPECTED_EXPORTS[i].name));
        if (*slots[i] == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + EXPECTED_EXPORTS[i].name;
    }
    if (missing.empty())
        add_check(report, "file", "load", Verdict::Ok,
                  "LoadLibrary, and GetProcAddress of _kevent@16, _mevent@16 and _mspos@16");
    else
        add_check(report, "file", "load", Verdict::Fail, "LoadLibrary worked, GetProcAddress found no " + missing);
    // The module stays loaded, because the returned pointers are valid only while it is.
    return exports;
}

// Each problem is added with a leading "; ", so results for several exports can simply be joined.
// The caller cuts the first separator.
std::string calling_problem(const char* name, void* function, const int32_t args[4], int32_t result)
{
    const Probe p = probe_export(function, args[0], args[1], args[2], args[3]);
    std::string problems;
    // Four 4-byte arguments make 16 bytes, which a __stdcall callee pops itself; -16 means they
    // were still there after the return.
    if (p.stackMoved == -16)
        problems += format("; %s left its 16 bytes of arguments on the stack (built as cdecl, not __stdcall)", name);
    else if (p.stackMoved != 0)
        problems += format("; %s moved the stack pointer by %ld bytes", name, static_cast<long>(p.stackMoved));
    // One bit per register: EBX and EDI together read "changed EBX EDI".
    if (p.changedRegisters != 0)
        problems += format("; %s changed%s%s%s%s", name, p.changedRegisters & PROBE_EBX ? " EBX" : "",
                           p.changedRegisters & PROBE_ESI ? " ESI" : "", p.changedRegisters & PROBE_EDI ? " EDI" : "",
                           p.changedRegisters & PROBE_EBP ? " EBP" : "");
    if (p.result != result)
        problems += format("; %s(%ld, %ld, %ld, %ld) returned %ld, not %ld", name, static_cast<long>(args[0]),
                           static_cast<long>(args[1]), static_cast<long>(args[2]), static_cast<long>(args[3]),
                           static_cast<long>(p.result), static_cast<long>(result));
    return problems;
}

void check_calling(const Exports& exports, Report& report)
{
    const int32_t refusedAction[4] = {10, 0, 0, 0};
    const int32_t nullRecord[4] = {0, 0, 0, 0};
    std::string problems, skipped;
    if (exports.mevent != nullptr)
        problems += calling_problem(MIMICOR_MEVENT_NAME, exports.mevent, refusedAction, MIMICOR_REFUSED);
    else
        skipped += " (_mevent@16 not found)";
    if (exports.mspos != nullptr)
        problems += calling_problem(MIMICOR_MSPOS_NAME, exports.mspos, nullRecord, MIMICOR_REFUSED);
    else
        skipped += " (_mspos@16 not found)";
    // A non-empty string starts with "; ", so substr(2) drops just that separator.
    if (problems.empty())
        add_check(report, "file", "calling", Verdict::Ok,
                  "_mevent@16(10, 0, 0, 0) and _mspos@16(NULL, 0, 0, 0) return -1, remove their 16 bytes of "
                  "arguments and keep EBX, ESI, EDI and EBP" + skipped);
    else
        add_check(report, "file", "calling", Verdict::Fail, problems.substr(2) + skipped);
}
