// The file checks: what the DLL's headers, export and import tables, version
// resource and bytes say, compared with expected.h and the DLL this checker was built with.
#include "checks/file_check.h"

#include <algorithm>

#include "checks/expected.h"
#include "text/format.h"
#include "pe/sha256.h"

// The optional header of an image of the expected machine: PE32+ for x64.
static const uint16_t EXPECTED_MAGIC = EXPECTED_MACHINE == MACHINE_AMD64 ? PE32_PLUS_MAGIC : PE32_MAGIC;

// Why the machine field rules the file out; empty for the machine this checker checks. The
// other Mimicor.dll is named with the checker that checks it.
static std::string machine_problem(uint16_t machine)
{
    if (machine == EXPECTED_MACHINE)
        return "";
    const std::string mine = format("this is the %s mimicor-check, for the %s %s Mimicor.dll (0x%x)", EXPECTED_BITS,
                                    EXPECTED_BITS, machine_name(EXPECTED_MACHINE), EXPECTED_MACHINE);
    if (machine == OTHER_MACHINE)
        return format("a %s DLL (machine %s, 0x%x); %s: check it with the %s mimicor-check", OTHER_BITS,
                      machine_name(machine), machine, mine.c_str(), OTHER_BITS);
    if (machine == MACHINE_ARM64)
        return format("a 64-bit DLL (machine %s, 0x%04x); %s", machine_name(machine), machine, mine.c_str());
    return format("wrong machine 0x%04x; %s", machine, mine.c_str());
}

// Why the sections do not fit in the file; empty when every section's raw data does.
static std::string sections_problem(const Image& image)
{
    const size_t size = image.bytes.size();
    for (const Section& s : image.sections)
        if (!in_file(image, s.rawOffset, s.rawSize))
            return format("truncated: section %s ends at byte %llu, the file has %llu bytes", s.name.c_str(),
                          static_cast<unsigned long long>(s.rawOffset) + s.rawSize,
                          static_cast<unsigned long long>(size));
    return "";
}

std::string image_problem(const Image& image)
{
    const size_t size = image.bytes.size();
    if (size == 0)
        return "the file is empty";
    if (u16(image, DOS_MAGIC) != MZ_SIGNATURE)
        return "not a PE file: it does not start with an MZ header";
    if (!image.isPe)
        return "not a PE file: no PE signature where its MZ header points";
    if (image.headersEnd > size)
        return format("truncated: the headers end at byte %u, the file has %llu bytes", image.headersEnd,
                      static_cast<unsigned long long>(size));
    const std::string machine = machine_problem(image.machine);
    if (!machine.empty())
        return machine;
    if (image.magic != EXPECTED_MAGIC)
        return format("not a %s PE image (optional header magic 0x%x)", EXPECTED_BITS, image.magic);
    if ((image.characteristics & FILE_IS_DLL) == 0)
        return "not a DLL: the file is a program";
    return sections_problem(image);
}

// The expected exports as "name @ordinal, ..." in order.
static std::string expected_exports_text()
{
    std::string text;
    for (const ExpectedExport& e : EXPECTED_EXPORTS)
        text += format("%s%s @%u", text.empty() ? "" : ", ", e.name, e.ordinal);
    return text;
}

// What the file checks read: the bytes, the image parsed from them, its export table, and the DLL
// this checker was built with.
struct FileFacts {
    const std::vector<uint8_t>& bytes;
    const Image& image;
    const ExportTable& exports;
    const BuiltDll& built;
};

// What the file is: a DLL of this checker's machine, which image_problem has already made sure
// of, its size and sections.
static Outcome check_kind(const FileFacts& file)
{
    return {Verdict::Ok, format("%s, %llu bytes, %llu sections", EXPECTED_KIND,
                                static_cast<unsigned long long>(file.bytes.size()),
                                static_cast<unsigned long long>(file.image.sections.size()))};
}

// The module name in the export table.
static Outcome check_module_name(const FileFacts& file)
{
    const std::string& name = file.exports.moduleName;
    if (name == EXPECTED_MODULE_NAME)
        return {Verdict::Ok, name};
    return {Verdict::Fail, "the export table names the module \"" + name + "\", not \"" + EXPECTED_MODULE_NAME + "\""};
}

// Whether an export's address lies inside the export directory, which makes it a forwarder.
static bool is_forwarder(const Image& image, const Export& e)
{
    return e.rva - image.directoryRva[EXPORTS] < image.directorySize[EXPORTS];
}

// The three decorated names at ordinals 1 to 3, base 1, nothing else, no forwarders.
static Outcome check_exports(const FileFacts& file)
{
    const ExportTable& exports = file.exports;
    std::string found, problems;
    for (const Export& e : exports.named) {
        found += format("%s%s @%u", found.empty() ? "" : ", ", e.name.c_str(), e.ordinal);
        if (is_forwarder(file.image, e))
            problems += "; " + e.name + " is a forwarder";
    }
    if (found.empty())
        found = "no named exports";
    if (exports.base != EXPECTED_ORDINAL_BASE)
        problems += format("; ordinal base %u, not %u", exports.base, EXPECTED_ORDINAL_BASE);
    if (exports.functions != EXPECTED_EXPORT_COUNT)
        problems += format("; %u functions, not %u", exports.functions, EXPECTED_EXPORT_COUNT);
    if (found != expected_exports_text())
        problems += "; expected " + expected_exports_text();
    if (problems.empty())
        return {Verdict::Ok, found + format(", base %u, no forwarders", exports.base)};
    return {Verdict::Fail, found + problems};
}

// A DLL name in lowercase, as the loader compares them.
static std::string lowercase(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

// Whether dll!function is one of the seven.
static bool is_expected_import(const std::string& dll, const std::string& function)
{
    for (const ExpectedImport& e : EXPECTED_IMPORTS)
        if (lowercase(dll) == lowercase(e.dll) && function == e.function)
            return true;
    return false;
}

// Whether dll!function is in the file's import table.
static bool is_imported(const std::map<std::string, std::vector<std::string>>& imports, const ExpectedImport& e)
{
    for (const auto& [dll, functions] : imports)
        if (lowercase(dll) == lowercase(e.dll) && std::find(functions.begin(), functions.end(), e.function) != functions.end())
            return true;
    return false;
}

// The import table as "DLL: f, g; DLL: h".
static std::string imports_text(std::map<std::string, std::vector<std::string>> imports)
{
    std::string text;
    for (auto& [dll, functions] : imports) {
        std::sort(functions.begin(), functions.end());
        text += (text.empty() ? "" : "; ") + dll + ":";
        for (size_t i = 0; i < functions.size(); ++i)
            text += (i > 0 ? ", " : " ") + functions[i];
    }
    return text.empty() ? "no imports" : text;
}

// Exactly the seven functions from KERNEL32.dll and USER32.dll; no delay or bound imports.
static Outcome check_imports(const FileFacts& file)
{
    const Image& image = file.image;
    const std::map<std::string, std::vector<std::string>> imports = read_imports(image);
    std::string problems;
    uint32_t total = 0;
    for (const auto& [dll, functions] : imports)
        for (const std::string& function : functions) {
            total++;
            if (!is_expected_import(dll, function))
                problems += "; extra " + dll + "!" + function;
        }
    for (const ExpectedImport& e : EXPECTED_IMPORTS)
        if (!is_imported(imports, e))
            problems += format("; missing %s!%s", e.dll, e.function);
    if (problems.empty() && total != EXPECTED_IMPORT_COUNT)
        problems += format("; %u imports, some twice", total);
    if (image.directorySize[DELAY_IMPORTS] != 0)
        problems += "; a delay-import table";
    if (image.directorySize[BOUND_IMPORTS] != 0)
        problems += "; a bound-import table";
    return {problems.empty() ? Verdict::Ok : Verdict::Fail, imports_text(imports) + problems};
}

// The file version from the version resource, against the version this checker was built for.
static Outcome check_version(const FileFacts& file)
{
    const VersionInfo info = read_version(file.image);
    if (info.tooLarge)
        return {Verdict::Fail, "version resource too large to read"};
    if (!info.found)
        return {Verdict::Warn, "no version resource"};
    const std::string fixed = format("%u.%u.%u", info.fileVersion[0], info.fileVersion[1], info.fileVersion[2]);
    const std::string full = fixed + format(".%u", info.fileVersion[3]);
    if (fixed == file.built.version)
        return {Verdict::Ok, full};
    return {Verdict::Warn, full + ", this checker was built with " + std::string(file.built.version)};
}

// The SHA-256, and whether the file is byte-identical to the DLL this checker was built with.
static Outcome check_hash(const FileFacts& file)
{
    const BuiltDll& built = file.built;
    const std::string hash = sha256_hex(file.bytes.data(), file.bytes.size());
    if (hash == built.sha256)
        return {Verdict::Ok, hash + ": byte-identical to the Mimicor.dll " + built.version + " this checker was built with"};
    return {Verdict::Warn,
            hash + ": not the Mimicor.dll " + built.version + " this checker was built with (" + built.sha256 + ")"};
}

// The file checks in the order they run. A file that fails one marked as deciding loading
// is not Mimicor's code (another module, other exports or imports), so it is not loaded.
static const struct {
    const char* name;
    Outcome (*run)(const FileFacts& file);
    bool decidesLoading;
} FILE_CHECKS[] = {
    {"file", check_kind, false},      {"module-name", check_module_name, true}, {"exports", check_exports, true},
    {"imports", check_imports, true}, {"version", check_version, false},        {"sha256", check_hash, false},
};

std::vector<const char*> file_check_names()
{
    return names_of(FILE_CHECKS);
}

FileVerdict check_file(const std::vector<uint8_t>& bytes, const BuiltDll& built, Report& report)
{
    const Image image = parse_image(bytes);
    report.fatal = image_problem(image);
    if (!report.fatal.empty())
        return {false, ""};
    const ExportTable exports = read_exports(image);
    const FileFacts file = {bytes, image, exports, built};
    std::string failed;
    for (const auto& check : FILE_CHECKS) {
        const Outcome outcome = check.run(file);
        add_check(report, ReportSection::File, check.name, outcome.verdict, outcome.detail);
        if (check.decidesLoading && outcome.verdict == Verdict::Fail)
            failed += (failed.empty() ? "" : ", ") + std::string(check.name);
    }
    return {failed.empty(), failed};
}
