// What the DLL file itself declares: exports, imports, size, hardening flags, Control Flow
// Guard, versions, the version resource, and the PDB it names.
// Also the MSVC import library's members.
// Usage: image_tests x86|x64 DLL PDB PACKAGE SOURCE_DIR BUILD_DIR MSVC_LIB
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "checks/expected.h"
#include "pe/pe.h"
#include "tests/image/import_library.h"

static std::string dll_path, pdb_path, package, source_dir, build_dir, msvc_lib;
static std::string version;  // the version both READMEs state
static Image image;

// What differs between the 32-bit DLL and the 64-bit one.
struct Machine {
    const char* name;
    uint16_t machine, magic;
    uint16_t flags;            // DllCharacteristics it must have besides DYNAMIC_BASE, NX_COMPAT and GUARD_CF
    uint32_t version;          // subsystem and OS version, major * 100 + minor
    uint32_t loadConfigSize;   // the whole IMAGE_LOAD_CONFIG_DIRECTORY32 or 64
    size_t maxSize, maxSizeWithoutResource;
    std::vector<std::string> sections;
    const char* entry;         // the entry's symbol in the PDB
    bool dispatchPointer;      // x64 guards indirect calls through a dispatch function too
};
static const Machine MACHINES[] = {
    {"x86", MACHINE_I386, PE32_MAGIC, DLL_NO_SEH, 501, 192, 5120, 4096, {".text", ".rdata", ".rsrc", ".reloc"},
     "_DllEntry@12", false},
    // The unwind tables, .pdata and .xdata (merged into .rdata), make the x64 DLL larger.
    {"x64", MACHINE_AMD64, PE32_PLUS_MAGIC, DLL_HIGH_ENTROPY_VA, 502, 320, 6144, 5120,
     {".text", ".rdata", ".pdata", ".rsrc", ".reloc"}, "DllEntry", true},
};
static const Machine* expected = nullptr;

TEST(Image, IsADllOfItsMachine)
{
    ASSERT_EQ(image.magic, expected->magic) << "not a " << (image.plus ? "PE32" : "PE32+") << " image";
    EXPECT_EQ(image.machine, expected->machine) << "not " << expected->name;
    EXPECT_TRUE(image.characteristics & FILE_IS_DLL) << "not marked as a DLL";
    EXPECT_FALSE(image.characteristics & FILE_RELOCS_STRIPPED) << "relocations stripped";
}

TEST(Image, ExportsExactlyTheThreeDecoratedNames)
{
    const ExportTable exports = read_exports(image);
    EXPECT_EQ(exports.moduleName, EXPECTED_MODULE_NAME);
    EXPECT_EQ(exports.base, EXPECTED_ORDINAL_BASE);
    EXPECT_EQ(exports.functions, EXPECTED_EXPORT_COUNT);
    ASSERT_EQ(exports.named.size(), EXPECTED_EXPORT_COUNT);
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i) {
        const char* name = EXPECTED_EXPORTS[i].name;
        EXPECT_EQ(exports.named[i].name, name);
        EXPECT_EQ(exports.named[i].ordinal, EXPECTED_EXPORTS[i].ordinal) << name;
        // A forwarder's address lies inside the export directory.
        const uint32_t start = image.directoryRva[EXPORTS], end = start + image.directorySize[EXPORTS];
        EXPECT_TRUE(exports.named[i].rva < start || exports.named[i].rva >= end) << name << " is a forwarder";
    }
}

TEST(Image, ImportsOnlyTheSevenServices)
{
    std::map<std::string, std::vector<std::string>> imports = read_imports(image);
    for (auto& entry : imports)
        std::sort(entry.second.begin(), entry.second.end());
    std::map<std::string, std::vector<std::string>> expected;
    for (const ExpectedImport& e : EXPECTED_IMPORTS)
        expected[e.dll].push_back(e.function);
    EXPECT_EQ(imports, expected);
    EXPECT_EQ(image.directorySize[DELAY_IMPORTS], 0u) << "delay imports";
    EXPECT_EQ(image.directorySize[BOUND_IMPORTS], 0u) << "bound imports";
}

TEST(Image, FitsTheSizeLimits)
{
    uint32_t resource = 0;
    for (const Section& s : image.sections)
        if (s.name == ".rsrc")
            resource = s.rawSize;
    EXPECT_LE(image.bytes.size(), expected->maxSize);
    EXPECT_LE(image.bytes.size() - resource, expected->maxSizeWithoutResource) << "without the version resource";
}

TEST(Image, IsHardened)
{
    EXPECT_TRUE(image.dllCharacteristics & DLL_DYNAMIC_BASE) << "DYNAMIC_BASE";
    EXPECT_TRUE(image.dllCharacteristics & DLL_NX_COMPAT) << "NX_COMPAT";
    EXPECT_EQ(image.dllCharacteristics & expected->flags, expected->flags)
        << (expected->flags == DLL_NO_SEH ? "NO_SEH" : "HIGH_ENTROPY_VA");
    EXPECT_GT(image.directorySize[RELOCATIONS], 0u) << "no base relocations";
    EXPECT_EQ(image.directorySize[TLS], 0u) << "a TLS directory";
    for (const Section& s : image.sections) {
        const bool writable = s.characteristics & SECTION_WRITE, executable = s.characteristics & SECTION_EXECUTE;
        EXPECT_FALSE(writable && executable) << s.name << " is writable and executable";
    }
}

// The RVAs that may be called indirectly: the three exports and the entry, in ascending order.
static std::vector<uint32_t> call_targets()
{
    std::vector<uint32_t> targets = {image.entryPoint};
    for (const Export& e : read_exports(image).named)
        targets.push_back(e.rva);
    std::sort(targets.begin(), targets.end());
    return targets;
}

// Whether an RVA lies in a section that can be read but neither written nor executed.
static bool read_only(uint32_t rva)
{
    const Section* s = section_of(image, rva);
    const uint32_t access = SECTION_READ | SECTION_WRITE | SECTION_EXECUTE;
    return s != nullptr && (s->characteristics & access) == SECTION_READ;
}

TEST(Image, IsCfgAware)
{
    EXPECT_TRUE(image.dllCharacteristics & DLL_GUARD_CF) << "GUARD_CF";
    const LoadConfig config = read_load_config(image);
    ASSERT_TRUE(config.found) << "no load configuration";
    EXPECT_TRUE(read_only(image.directoryRva[LOAD_CONFIG])) << "the load configuration is writable or executable";
    // The whole IMAGE_LOAD_CONFIG_DIRECTORY32 or 64; lld writes its Size as the data directory's size.
    EXPECT_EQ(config.size, expected->loadConfigSize);
    EXPECT_EQ(image.directorySize[LOAD_CONFIG], config.size);
    EXPECT_EQ(config.guardFlags, 0x500u) << "CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT, 4-byte entries";
    // x64 code calls indirectly through the dispatch pointer, which lies beside the check pointer.
    if (expected->dispatchPointer)
        EXPECT_TRUE(read_only(static_cast<uint32_t>(config.guardDispatchFunctionPointer - image.imageBase)))
            << "the dispatch pointer is missing, writable or executable";
    else
        EXPECT_EQ(config.guardDispatchFunctionPointer, 0u) << "GuardCFDispatchFunctionPointer";
    const std::pair<const char*, uint64_t> absent[] = {
        {"SecurityCookie", config.securityCookie},
        {"SEHandlerTable", config.seHandlerTable},
        {"SEHandlerCount", config.seHandlerCount},
        {"GuardAddressTakenIatEntryTable", config.guardIatTable},
        {"GuardAddressTakenIatEntryCount", config.guardIatCount},
        {"GuardLongJumpTargetTable", config.guardLongJumpTable},
        {"GuardLongJumpTargetCount", config.guardLongJumpCount},
    };
    for (const auto& [name, value] : absent)
        EXPECT_EQ(value, 0u) << name;
}

TEST(Image, GuardTableHoldsExactlyTheExportsAndTheEntry)
{
    const LoadConfig config = read_load_config(image);
    EXPECT_TRUE(read_only(static_cast<uint32_t>(config.guardFunctionTable - image.imageBase)))
        << "the table is writable or executable";
    EXPECT_EQ(config.guardFunctions, call_targets());
}

TEST(Image, CheckPointerSitsInAReadOnlySection)
{
    // Windows' loader writes its check there; on older systems it stays on an empty function.
    // Which read-only section holds it is the linker's choice: lld 19 merges .00cfg into .rdata.
    const LoadConfig config = read_load_config(image);
    const uint32_t pointer = static_cast<uint32_t>(config.guardCheckFunctionPointer - image.imageBase);
    const Section* section = section_of(image, pointer);
    ASSERT_NE(section, nullptr) << "the check pointer lies outside every section";
    EXPECT_TRUE(read_only(pointer)) << "the check pointer lies in " << section->name << ", which is writable or executable";
    const uint64_t target = image.plus ? u64(image, offset_of(image, pointer)) : u32(image, offset_of(image, pointer));
    const uint32_t check = static_cast<uint32_t>(target - image.imageBase);
    const Section* code = section_of(image, check);
    ASSERT_NE(code, nullptr) << "the check function lies outside every section";
    EXPECT_TRUE(code->characteristics & SECTION_EXECUTE) << "the check function is not code";
    EXPECT_EQ(u16(image, offset_of(image, check)) & 0xff, 0xc3u) << "the check function does more than return";
}

TEST(Image, LoadsOnWindowsXpAndLater)
{
    EXPECT_EQ(image.subsystem, SUBSYSTEM_WINDOWS_GUI) << "subsystem " << image.subsystem;
    EXPECT_LE(image.osMajor * 100u + image.osMinor, expected->version) << "OS version " << image.osMajor << "." << image.osMinor;
    EXPECT_LE(image.subsystemMajor * 100u + image.subsystemMinor, expected->version)
        << "subsystem version " << image.subsystemMajor << "." << image.subsystemMinor;
}

// On x64, Windows unwinds every frame that moves the stack by the exception directory: each
// export's function starts an entry of it, and the entries are sorted and lie in the code, their
// unwind data in read-only data. (The entry only returns TRUE: a leaf, which needs none.)
TEST(Image, UnwindsThroughEveryFunctionOnX64)
{
    const std::vector<RuntimeFunction> functions = read_runtime_functions(image);
    if (!image.plus) {
        EXPECT_TRUE(functions.empty()) << "the x86 DLL has an exception directory";
        return;
    }
    ASSERT_FALSE(functions.empty()) << "no exception directory";
    EXPECT_EQ(image.directorySize[EXCEPTIONS] % RUNTIME_FUNCTION_SIZE, 0u);
    uint32_t previous_end = 0;
    for (const RuntimeFunction& f : functions) {
        EXPECT_LT(f.begin, f.end);
        EXPECT_GE(f.begin, previous_end) << "entries out of order or overlapping at " << f.begin;
        previous_end = f.end;
        const Section* code = section_of(image, f.begin);
        EXPECT_TRUE(code != nullptr && (code->characteristics & SECTION_EXECUTE)) << f.begin << " is not code";
        EXPECT_TRUE(read_only(f.unwind)) << "the unwind data of " << f.begin << " is writable or executable";
    }
    // An export is a jump to its function (rel32), or the function itself.
    const uint8_t JMP_REL32 = 0xe9;
    for (const Export& e : read_exports(image).named) {
        const uint32_t at = offset_of(image, e.rva);
        const uint32_t function = image.bytes[at] == JMP_REL32 ? e.rva + 5 + u32(image, at + 1) : e.rva;
        EXPECT_TRUE(std::any_of(functions.begin(), functions.end(),
                                [&](const RuntimeFunction& f) { return f.begin == function; }))
            << e.name << "'s function at " << function << " has no unwind entry";
    }
}

TEST(Image, HasItsSectionsAndNoOther)
{
    // The debug directory and the CFG check pointer in .rdata, not in sections of their own.
    std::vector<std::string> names;
    for (const Section& s : image.sections)
        names.push_back(s.name);
    EXPECT_EQ(names, expected->sections);
}

TEST(Image, CarriesNoTimeStampOrBuildPath)
{
    EXPECT_EQ(image.timeDateStamp, 0u);
    const std::string bytes(image.bytes.begin(), image.bytes.end());
    for (const std::string& path : {source_dir, build_dir})
        EXPECT_EQ(bytes.find(path), std::string::npos) << path;
}

// The version a text states as "Mimicor-X.Y.Z-win32.zip"; every mention must agree, else "".
static std::string stated_version(const std::string& text)
{
    static const std::regex package("Mimicor-([0-9]+\\.[0-9]+\\.[0-9]+)-win32\\.zip");
    std::string found;
    for (std::sregex_iterator at(text.begin(), text.end(), package), end; at != end; ++at) {
        if (!found.empty() && (*at)[1] != found)
            return "";
        found = (*at)[1];
    }
    return found;
}

// The READMEs tell host authors which package they get; the package's name must say the same.
TEST(Image, ReadmeAndPackageStateOneVersion)
{
    ASSERT_FALSE(version.empty()) << "the READMEs name no package, or packages of different versions";
    EXPECT_EQ(stated_version(package), version) << "the package's file name " << package;
}

TEST(Image, DescribesItselfInTheVersionResource)
{
    const VersionInfo info = read_version(image);
    ASSERT_TRUE(info.found) << "no version resource";
    const std::string fixed = std::to_string(info.fileVersion[0]) + "." + std::to_string(info.fileVersion[1]) + "." +
                              std::to_string(info.fileVersion[2]);
    const std::string product = std::to_string(info.productVersion[0]) + "." +
                                std::to_string(info.productVersion[1]) + "." + std::to_string(info.productVersion[2]);
    EXPECT_EQ(fixed, version);
    EXPECT_EQ(product, version);
    const std::map<std::string, std::string> wanted = {
        {"FileVersion", version}, {"ProductVersion", version}, {"ProductName", "Mimicor"},
        {"OriginalFilename", "Mimicor.dll"}, {"InternalName", "Mimicor"},
    };
    for (const auto& [key, value] : wanted) {
        auto found = info.strings.find(key);
        EXPECT_TRUE(found != info.strings.end() && found->second == value) << key;
    }
    for (const char* key : {"FileDescription", "LegalCopyright"}) {
        auto found = info.strings.find(key);
        EXPECT_TRUE(found != info.strings.end() && !found->second.empty()) << key;
    }
}

// What a PDB says it is; the DLL's debug directory must say the same.
struct PdbIdentity {
    uint32_t age = 0;
    std::vector<uint8_t> guid;
};

// Reads age and GUID from a PDB's information stream (stream 1 of the multi-stream file); empty when unreadable.
static PdbIdentity read_pdb_identity(const std::vector<uint8_t>& bytes)
{
    PdbIdentity identity;
    Image pdb;  // not a PE image: only its bytes, for the little-endian reads
    pdb.bytes = bytes;
    const std::string magic = "Microsoft C/C++ MSF 7.00\r\n\x1a" "DS";
    if (bytes.size() < 56 || std::string(bytes.begin(), bytes.begin() + magic.size()) != magic)
        return identity;
    const uint32_t block = u32(pdb, 32), directoryBytes = u32(pdb, 44), blockMap = u32(pdb, 52);
    // The block map lists the directory's blocks; the directory, one block here, starts with the
    // stream count and sizes, then lists each stream's blocks.
    if (block == 0 || directoryBytes > block)
        return identity;
    const uint32_t directory = block * u32(pdb, block * blockMap);
    const uint32_t streams = u32(pdb, directory);
    if (streams < 2)
        return identity;
    const uint32_t stream0Size = u32(pdb, directory + 4);
    const uint32_t stream0Blocks = stream0Size == 0xffffffffu ? 0 : (stream0Size + block - 1) / block;
    const uint32_t stream1 = block * u32(pdb, directory + 4 + 4 * streams + 4 * stream0Blocks);
    identity.age = u32(pdb, stream1 + 8);
    for (uint32_t i = 0; i < 16 && stream1 + 12 + i < bytes.size(); ++i)
        identity.guid.push_back(bytes[stream1 + 12 + i]);
    return identity;
}

TEST(Image, NamesItsPdbByFileNameOnly)
{
    const std::vector<DebugEntry> entries = read_debug_entries(image);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, DEBUG_TYPE_CODEVIEW) << "not CodeView";
    EXPECT_EQ(entries[0].timeDateStamp, 0u);
    EXPECT_EQ(entries[0].codeViewSignature, CODEVIEW_RSDS) << "not RSDS";
    EXPECT_EQ(entries[0].pdbName, "Mimicor.pdb");
}

TEST(Image, PdbBesideItIsTheOneItNames)
{
    std::ifstream file(pdb_path, std::ios::binary);
    const std::vector<uint8_t> pdb((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<DebugEntry> entries = read_debug_entries(image);
    ASSERT_EQ(entries.size(), 1u);
    const PdbIdentity identity = read_pdb_identity(pdb);
    EXPECT_EQ(identity.age, entries[0].pdbAge);
    EXPECT_EQ(identity.guid, std::vector<uint8_t>(entries[0].pdbGuid, entries[0].pdbGuid + CODEVIEW_GUID_SIZE));
    // A debugger names the frames of a host's stack by these symbols.
    const std::string bytes(pdb.begin(), pdb.end());
    // The x86 symbols are the decorated names; x64 has no decoration, so there they are the C names.
    std::vector<std::string> names = {expected->entry};
    for (const ExpectedExport& e : EXPECTED_EXPORTS)
        names.push_back(image.plus ? std::regex_replace(e.name, std::regex("^_(.*)@[0-9]+$"), "$1") : e.name);
    for (const std::string& name : names)
        EXPECT_NE(bytes.find(name), std::string::npos) << name;
    for (const std::string& path : {source_dir, build_dir})
        EXPECT_EQ(bytes.find(path), std::string::npos) << path;
}

TEST(ImportLibrary, MsvcStyleBindsTheCNamesToTheExports)
{
    std::ifstream file(msvc_lib, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<ShortImport> imports = short_imports(bytes);
    // On x86 the C name kevent with __stdcall is the symbol _kevent@16, which imports "_kevent@16" by its
    // own name. On x64 the symbol is plain kevent, which imports the same export by its ordinal: the
    // only binding to another name that every MSVC linker reads.
    ASSERT_EQ(imports.size(), EXPECTED_EXPORT_COUNT);
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i) {
        const std::string name = EXPECTED_EXPORTS[i].name;
        const std::string symbol = image.plus ? std::regex_replace(name, std::regex("^_(.*)@[0-9]+$"), "$1") : name;
        EXPECT_EQ(imports[i].symbol, symbol);
        EXPECT_EQ((imports[i].type >> 2) & 7, image.plus ? IMPORT_ORDINAL : IMPORT_NAME) << name << "'s name type";
        if (image.plus)
            EXPECT_EQ(imports[i].ordinal, EXPECTED_EXPORTS[i].ordinal) << "the ordinal " << imports[i].symbol << " imports";
        else
            EXPECT_EQ(import_name(imports[i]), name) << "what " << imports[i].symbol << " imports";
        EXPECT_EQ(imports[i].dll, EXPECTED_MODULE_NAME);
        EXPECT_EQ(imports[i].type & 3, 0) << name << " is not code";
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (const Machine& m : MACHINES)
        if (argc == 8 && std::string(argv[1]) == m.name)
            expected = &m;
    if (expected == nullptr) {
        fprintf(stderr, "usage: image_tests x86|x64 DLL PDB PACKAGE SOURCE_DIR BUILD_DIR MSVC_LIB\n");
        return 2;
    }
    dll_path = argv[2];
    pdb_path = argv[3];
    package = argv[4];
    source_dir = argv[5];
    build_dir = argv[6];
    msvc_lib = argv[7];
    image = read_image(dll_path);
    std::string readmes;
    for (const char* name : {"/README.md", "/release/README.md", "/release/guides/c-and-cpp.md"}) {
        std::ifstream readme(source_dir + name);
        readmes.append(std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>());
    }
    version = stated_version(readmes);
    return RUN_ALL_TESTS();
}
