// Loading and the calling-convention probes.
#include "checks/loading.h"

#include "checks/expected.h"
#include "text/format.h"
#include "checks/probe.h"
#include "desktop/system.h"
#include "text/utf16.h"

FileIdentity file_identity(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info))
        return {0, 0, 0, false};
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, true};
}

// The identity of the file at a path, unknown when it cannot be opened.
static FileIdentity identity_of(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {0, 0, 0, false};
    const FileIdentity identity = file_identity(file);
    CloseHandle(file);
    return identity;
}

// The path of the file a module was loaded from.
static std::wstring module_path(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

Exports load_exports(const std::wstring& path, const FileIdentity& identity, Report& report)
{
    Exports exports = {};
    // No error dialog from the loader: its answer goes into the report.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    exports.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    SetErrorMode(mode);
    if (exports.module == nullptr) {
        report.fatal = "LoadLibrary refused it, " + error_text(error);
        return exports;
    }
    const std::wstring loaded = module_path(exports.module);
    const FileIdentity took = identity_of(loaded);
    if (!identity.known || !took.known || took.volume != identity.volume || took.indexHigh != identity.indexHigh ||
        took.indexLow != identity.indexLow) {
        add_check(report, ReportSection::File, LOAD_CHECK, Verdict::Fail,
                  "LoadLibraryEx took " + utf8(loaded) + ", not the file checked");
        return {exports.module, nullptr, nullptr, nullptr, false};
    }
    exports.checkedFile = true;
    void** slots[] = {&exports.kevent, &exports.mevent, &exports.mspos};
    std::string missing;
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i) {
        *slots[i] = reinterpret_cast<void*>(GetProcAddress(exports.module, EXPECTED_EXPORTS[i].name));
        if (*slots[i] == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + EXPECTED_EXPORTS[i].name;
    }
    const std::string took_text = "LoadLibraryEx took " + utf8(loaded) + ", the file checked";
    if (missing.empty())
        add_check(report, ReportSection::File, LOAD_CHECK, Verdict::Ok,
                  took_text + ", and GetProcAddress found _kevent@16, _mevent@16 and _mspos@16");
    else
        add_check(report, ReportSection::File, LOAD_CHECK, Verdict::Fail, took_text + ", but GetProcAddress found no " + missing);
    return exports;
}

std::string changed_registers(uint32_t mask)
{
    std::string names;
    for (uint32_t bit = 0; bit < sizeof PROBE_REGISTER_NAMES / sizeof PROBE_REGISTER_NAMES[0]; ++bit)
        if (mask & (1u << bit))
            names += std::string(" ") + PROBE_REGISTER_NAMES[bit];
    return names;
}

std::string calling_problem(const char* name, void* function, const int32_t args[4], int32_t result)
{
    const Probe p = probe_export(function, args[0], args[1], args[2], args[3]);
    std::string problems;
    if (p.stackMoved == -16)
        problems += format("; %s left its 16 bytes of arguments on the stack (built as cdecl, not __stdcall)", name);
    else if (p.stackMoved != 0)
        problems += format("; %s moved the stack pointer by %ld bytes", name, static_cast<long>(p.stackMoved));
    if (p.changedRegisters != 0)
        problems += format("; %s changed", name) + changed_registers(p.changedRegisters);
    if (p.result != result)
        problems += format("; %s(%ld, %ld, %ld, %ld) returned %ld, not %ld", name, static_cast<long>(args[0]),
                           static_cast<long>(args[1]), static_cast<long>(args[2]), static_cast<long>(args[3]),
                           static_cast<long>(p.result), static_cast<long>(result));
    return problems;
}

void check_calling(const Exports& exports, Report& report)
{
    // The first action past the header's range: a DLL that took it would click.
    const int32_t refusedAction[4] = {MIMICOR_LAST_ACTION + 1, 0, 0, 0};
    const int32_t nullRecord[4] = {0, 0, 0, 0};
    std::string problems, missing;
    if (exports.mevent != nullptr)
        problems += calling_problem(MIMICOR_MEVENT_NAME, exports.mevent, refusedAction, MIMICOR_REFUSED);
    else
        missing += MIMICOR_MEVENT_NAME;
    if (exports.mspos != nullptr)
        problems += calling_problem(MIMICOR_MSPOS_NAME, exports.mspos, nullRecord, MIMICOR_REFUSED);
    else
        missing += std::string(missing.empty() ? "" : " and ") + MIMICOR_MSPOS_NAME;
    const std::string unprobed = missing.empty() ? "" : "; " + missing + " not probed: not exported";
    if (!problems.empty())
        add_check(report, ReportSection::File, CALLING_CHECK, Verdict::Fail, problems.substr(2) + unprobed);
    else if (!missing.empty())
        add_check(report, ReportSection::File, CALLING_CHECK, Verdict::Skip,
                  (exports.mevent != nullptr || exports.mspos != nullptr ? "the export found behaves" : "not run") +
                      unprobed);
    else
        add_check(report, ReportSection::File, CALLING_CHECK, Verdict::Ok,
                  format("_mevent@16(%d, 0, 0, 0) and _mspos@16(NULL, 0, 0, 0) return -1, " CONVENTION_KEPT,
                         MIMICOR_LAST_ACTION + 1));
}
