// What the DLL file itself declares: exports, imports, size, hardening flags, Control Flow
// Guard, versions, the version resource, and the PDB it names.
// Also the MSVC import library's members.
// Usage: image_tests DLL PDB PACKAGE SOURCE_DIR BUILD_DIR MSVC_LIB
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

TEST(Image, IsA32BitDll)
{
    ASSERT_EQ(image.magic, PE32_MAGIC) << "not a PE32 image";
    EXPECT_EQ(image.machine, MACHINE_I386) << "not i386";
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
    EXPECT_LE(image.bytes.size(), 5120u);
    EXPECT_LE(image.bytes.size() - resource, 4096u) << "without the version resource";
}

TEST(Image, IsHardened)
{
    EXPECT_TRUE(image.dllCharacteristics & DLL_DYNAMIC_BASE) << "DYNAMIC_BASE";
    EXPECT_TRUE(image.dllCharacteristics & DLL_NX_COMPAT) << "NX_COMPAT";
    EXPECT_TRUE(image.dllCharacteristics & DLL_NO_SEH) << "NO_SEH";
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
    // The whole IMAGE_LOAD_CONFIG_DIRECTORY32; lld writes its Size as the data directory's size.
    EXPECT_EQ(config.size, 192u);
    EXPECT_EQ(image.directorySize[LOAD_CONFIG], config.size);
    EXPECT_EQ(config.guardFlags, 0x500u) << "CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT, 4-byte entries";
    const std::pair<const char*, uint32_t> absent[] = {
        {"SecurityCookie", config.securityCookie},
        {"SEHandlerTable", config.seHandlerTable},
        {"SEHandlerCount", config.seHandlerCount},
        {"GuardCFDispatchFunctionPointer", config.guardDispatchFunctionPointer},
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
    EXPECT_TRUE(read_only(config.guardFunctionTable - image.imageBase)) << "the table is writable or executable";
    EXPECT_EQ(config.guardFunctions, call_targets());
}

TEST(Image, CheckPointerSitsInAReadOnlySection)
{
    // Windows' loader writes its check there; on older systems it stays on an empty function.
    // Which read-only section holds it is the linker's choice: lld 19 merges .00cfg into .rdata.
    const LoadConfig config = read_load_config(image);
    const uint32_t pointer = config.guardCheckFunctionPointer - image.imageBase;
    const Section* section = section_of(image, pointer);
    ASSERT_NE(section, nullptr) << "the check pointer lies outside every section";
    EXPECT_TRUE(read_only(pointer)) << "the check pointer lies in " << section->name << ", which is writable or executable";
    const uint32_t check = u32(image, offset_of(image, pointer)) - image.imageBase;
    const Section* code = section_of(image, check);
    ASSERT_NE(code, nullptr) << "the check function lies outside every section";
    EXPECT_TRUE(code->characteristics & SECTION_EXECUTE) << "the check function is not code";
    EXPECT_EQ(u16(image, offset_of(image, check)) & 0xff, 0xc3u) << "the check function does more than return";
}

TEST(Image, LoadsOnWindowsXpAndLater)
{
    EXPECT_LE(image.osMajor * 100 + image.osMinor, 501) << "OS version " << image.osMajor << "." << image.osMinor;
    EXPECT_LE(image.subsystemMajor * 100 + image.subsystemMinor, 501)
        << "subsystem version " << image.subsystemMajor << "." << image.subsystemMinor;
}

TEST(Image, HasItsSectionsAndNoOther)
{
    // The debug directory and the CFG check pointer in .rdata, not in sections of their own.
    std::vector<std::string> names;
    for (const Section& s : image.sections)
        names.push_back(s.name);
    const std::vector<std::string> expected = {".text", ".rdata", ".rsrc", ".reloc"};
    EXPECT_EQ(names, expected);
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
    for (const char* name : {"_kevent@16", "_mevent@16", "_mspos@16", "_DllEntry@12"})
        EXPECT_NE(bytes.find(name), std::string::npos) << name;
    for (const std::string& path : {source_dir, build_dir})
        EXPECT_EQ(bytes.find(path), std::string::npos) << path;
}

TEST(ImportLibrary, MsvcStyleBindsTheCNamesToTheExports)
{
    std::ifstream file(msvc_lib, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<ShortImport> imports = short_imports(bytes);
    // The C name kevent with __stdcall is the symbol _kevent@16, which must import "_kevent@16".
    ASSERT_EQ(imports.size(), EXPECTED_EXPORT_COUNT);
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i) {
        const char* name = EXPECTED_EXPORTS[i].name;
        EXPECT_EQ(imports[i].symbol, name);
        EXPECT_EQ((imports[i].type >> 2) & 7, IMPORT_NAME) << name << "'s name type";
        EXPECT_EQ(import_name(imports[i]), name) << "what " << imports[i].symbol << " imports";
        EXPECT_EQ(imports[i].dll, EXPECTED_MODULE_NAME);
        EXPECT_EQ(imports[i].type & 3, 0) << name << " is not code";
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 7) {
        fprintf(stderr, "usage: image_tests DLL PDB PACKAGE SOURCE_DIR BUILD_DIR MSVC_LIB\n");
        return 2;
    }
    dll_path = argv[1];
    pdb_path = argv[2];
    package = argv[3];
    source_dir = argv[4];
    build_dir = argv[5];
    msvc_lib = argv[6];
    image = read_image(dll_path);
    std::string readmes;
    for (const char* name : {"/README.md", "/release/README.md"}) {
        std::ifstream readme(source_dir + name);
        readmes.append(std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>());
    }
    version = stated_version(readmes);
    return RUN_ALL_TESTS();
}
