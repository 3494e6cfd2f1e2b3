// What the DLL file itself declares: exports, imports, size, hardening flags,
// versions and the version resource.
// Also the MSVC import library's members.
// Usage: image_tests DLL VERSION SOURCE_DIR BUILD_DIR MSVC_LIB
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "check/expected.h"
#include "check/pe.h"
#include "tools/import_library.h"

static std::string dll_path, version, source_dir, build_dir, msvc_lib;
static Image image;

TEST(Image, IsA32BitDll)
{
    ASSERT_EQ(image.magic, 0x10b) << "not a PE32 image";
    EXPECT_EQ(image.machine, 0x14c) << "not i386";
    EXPECT_TRUE(image.characteristics & 0x2000) << "not marked as a DLL";
    EXPECT_FALSE(image.characteristics & 0x0001) << "relocations stripped";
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
    EXPECT_TRUE(image.dllCharacteristics & 0x0040) << "DYNAMIC_BASE";
    EXPECT_TRUE(image.dllCharacteristics & 0x0100) << "NX_COMPAT";
    EXPECT_TRUE(image.dllCharacteristics & 0x0400) << "NO_SEH";
    EXPECT_GT(image.directorySize[RELOCATIONS], 0u) << "no base relocations";
    EXPECT_EQ(image.directorySize[TLS], 0u) << "a TLS directory";
    for (const Section& s : image.sections) {
        const bool writable = s.characteristics & 0x80000000u, executable = s.characteristics & 0x20000000u;
        EXPECT_FALSE(writable && executable) << s.name << " is writable and executable";
    }
}

TEST(Image, LoadsOnWindowsXpAndLater)
{
    EXPECT_LE(image.osMajor * 100 + image.osMinor, 501) << "OS version " << image.osMajor << "." << image.osMinor;
    EXPECT_LE(image.subsystemMajor * 100 + image.subsystemMinor, 501)
        << "subsystem version " << image.subsystemMajor << "." << image.subsystemMinor;
}

TEST(Image, CarriesNoTimeStampOrBuildPath)
{
    EXPECT_EQ(image.timeDateStamp, 0u);
    EXPECT_EQ(image.directorySize[DEBUG], 0u) << "a debug directory";
    const std::string bytes(image.bytes.begin(), image.bytes.end());
    for (const std::string& path : {source_dir, build_dir})
        EXPECT_EQ(bytes.find(path), std::string::npos) << path;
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
        EXPECT_EQ(import_name(imports[i]), name) << "what " << imports[i].symbol << " imports";
        EXPECT_EQ(imports[i].dll, EXPECTED_MODULE_NAME);
        EXPECT_EQ(imports[i].type & 3, 0) << name << " is not code";
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 6) {
        fprintf(stderr, "usage: image_tests DLL VERSION SOURCE_DIR BUILD_DIR MSVC_LIB\n");
        return 2;
    }
    dll_path = argv[1];
    version = argv[2];
    source_dir = argv[3];
    build_dir = argv[4];
    msvc_lib = argv[5];
    image = read_image(dll_path);
    return RUN_ALL_TESTS();
}
