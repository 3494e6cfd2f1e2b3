// The PE reader and the file checks on damaged files: every truncation of the real DLL,
// its headers and tables overwritten with edge values, seeded random mutations, and junk;
// then the version walk on small version trees, damaged ones and the crafted files.
// Built with AddressSanitizer and the library's bounds assertions, so any read outside
// the file's bytes stops the test. Usage: pe_robustness_tests DLL
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "checks/file_check.h"
#include "pe/sha256.h"
#include "tests/check/read_everything.h"
#include "tests/check/crafted_version.h"

static std::vector<uint8_t> dll;

TEST(PeRobustness, TheRealDllPassesEveryFileCheck)
{
    Report report;
    const FileVerdict verdict = check_file(dll, {sha256_hex(dll.data(), dll.size()).c_str(), "1.0.0"}, report);
    ASSERT_EQ(report.fatal, "");
    ASSERT_EQ(report.checks.size(), 6u);
    for (const CheckResult& c : report.checks)
        EXPECT_EQ(c.verdict, Verdict::Ok) << c.name << ": " << c.detail;
    EXPECT_TRUE(verdict.loadable);
    EXPECT_EQ(verdict.failed, "");
}

// The real DLL with the first letter of its module name in lowercase.
static std::vector<uint8_t> lowercase_module_name()
{
    std::vector<uint8_t> bytes = dll;
    const Image image = parse_image(bytes);
    const uint32_t exports = offset_of(image, image.directoryRva[EXPORTS]);
    bytes.at(offset_of(image, u32(image, exports + EXPORT_MODULE_NAME))) = 'm';
    return bytes;
}

// Only a failed module name, export table or import table keeps the file from being loaded:
// not a version or hash that differs from the checker's, nor a version resource too large to read.
TEST(PeRobustness, TheFileChecksDecideWhetherTheFileIsLoaded)
{
    const std::string sha256 = sha256_hex(dll.data(), dll.size());
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        BuiltDll built;
        bool loadable;
        const char* failed;
    } rows[] = {
        {"the real DLL", dll, {sha256.c_str(), "1.0.0"}, true, ""},
        {"another build", dll, {"", "2.0.0"}, true, ""},
        {"a module name in lowercase", lowercase_module_name(), {"", "1.0.0"}, false, "module-name"},
        {"a root of length 0", zero_length_version_file(1 << 16), {"", "1.0.0"}, false, "module-name, exports, imports"},
        {"8,190 nodes", version_nodes_file(1 << 20, MOST_VERSION_CHILDREN), {"", "1.0.0"}, false,
         "module-name, exports, imports"},
    };
    for (const auto& row : rows) {
        Report report;
        const FileVerdict verdict = check_file(row.bytes, row.built, report);
        ASSERT_EQ(report.fatal, "") << row.what;
        EXPECT_EQ(verdict.loadable, row.loadable) << row.what;
        EXPECT_EQ(verdict.failed, row.failed) << row.what;
    }
}

TEST(PeRobustness, EveryTruncationCannotBeChecked)
{
    for (size_t size = 0; size < dll.size(); ++size) {
        const Report report = read_everything(std::vector<uint8_t>(dll.begin(), dll.begin() + size));
        ASSERT_NE(report.fatal, "") << "truncated to " << size << " bytes";
        ASSERT_TRUE(report.checks.empty()) << size;
    }
}

TEST(PeRobustness, EdgeValuesInTheHeadersAndTables)
{
    const Image image = parse_image(dll);
    // The headers, the export directory and the first import descriptors, 4 bytes at a time.
    std::vector<uint32_t> offsets;
    for (uint32_t at = 0; at < image.headersEnd; at += 2)
        offsets.push_back(at);
    for (uint32_t directory : {EXPORTS, IMPORTS, RESOURCES})
        for (uint32_t at = 0; at < 64; at += 2)
            offsets.push_back(offset_of(image, image.directoryRva[directory]) + at);
    const uint32_t size = static_cast<uint32_t>(dll.size());
    const uint32_t values[] = {0, 1, 0xffff, 0x7fffffffu, 0x80000000u, 0xfffffffcu, 0xfffffffeu, 0xffffffffu, size,
                               size - 1};
    uint32_t cases = 0;
    for (uint32_t offset : offsets)
        for (uint32_t value : values)
            for (uint32_t width : {2u, 4u}) {
                std::vector<uint8_t> bytes = dll;
                put_le(bytes, offset, value, width);
                read_everything(bytes);
                cases++;
            }
    printf("figure: PE reader: %u files with an edge value in a header or table field read safely\n", cases);
}

TEST(PeRobustness, SeededRandomMutations)
{
    std::mt19937 random(20261223);
    const uint32_t rounds = 4000;
    for (uint32_t round = 0; round < rounds; ++round) {
        std::vector<uint8_t> bytes = dll;
        const uint32_t edits = 1 + random() % 16;
        for (uint32_t e = 0; e < edits; ++e) {
            // Half of the edits land in the first kilobyte, where the headers are.
            const uint32_t span = random() % 2 ? 1024 : static_cast<uint32_t>(bytes.size());
            const uint32_t offset = random() % span;
            const uint32_t value = random() % 3 == 0 ? 0xffffffffu - random() % 8 : static_cast<uint32_t>(random());
            put_le(bytes, offset, value, 1 + random() % 4);
        }
        if (random() % 4 == 0)
            bytes.resize(random() % bytes.size());
        read_everything(bytes);
    }
    printf("figure: PE reader: %u seeded random mutations of Mimicor.dll read safely\n", rounds);
}

TEST(PeRobustness, JunkCannotBeChecked)
{
    const std::string text = "Mimicor.dll is a text file today.\r\n";
    std::vector<uint8_t> mzOnly = {'M', 'Z'};
    std::vector<uint8_t> farSignature(64, 0);
    put_le(farSignature, DOS_MAGIC, MZ_SIGNATURE, 2);
    put_le(farSignature, DOS_LFANEW, 0xfffffffeu, 4);  // the PE signature "after" the end, wrapping to the start
    const struct {
        std::vector<uint8_t> bytes;
        const char* reason;
    } rows[] = {
        {{}, "the file is empty"},
        {std::vector<uint8_t>(text.begin(), text.end()), "not a PE file: it does not start with an MZ header"},
        {mzOnly, "not a PE file: no PE signature where its MZ header points"},
        {farSignature, "not a PE file: no PE signature where its MZ header points"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(read_everything(row.bytes).fatal, row.reason);
}

// A string as UTF-16LE with its NUL.
static std::vector<uint8_t> utf16(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (char c : text)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Pads bytes with zeros to a 4-byte boundary.
static void pad4(std::vector<uint8_t>& bytes)
{
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
}

// One node of a version tree: header, key, value and children, each from a 4-byte boundary.
static std::vector<uint8_t> node(const std::string& key, uint16_t type, uint16_t valueLength,
                                 const std::vector<uint8_t>& value, const std::vector<uint8_t>& children = {})
{
    std::vector<uint8_t> bytes(VERSION_NODE_HEADER_SIZE, 0);
    const std::vector<uint8_t> name = utf16(key);
    bytes.insert(bytes.end(), name.begin(), name.end());
    pad4(bytes);
    bytes.insert(bytes.end(), value.begin(), value.end());
    if (!children.empty())
        pad4(bytes);
    bytes.insert(bytes.end(), children.begin(), children.end());
    put_le(bytes, VERSION_NODE_LENGTH, static_cast<uint32_t>(bytes.size()), 2);
    put_le(bytes, VERSION_NODE_VALUE_LENGTH, valueLength, 2);
    put_le(bytes, VERSION_NODE_TYPE, type, 2);
    return bytes;
}

// A String node: a key and its text, the value length in characters with the NUL.
static std::vector<uint8_t> text_node(const std::string& key, const std::string& text)
{
    return node(key, VERSION_NODE_TEXT, static_cast<uint16_t>(text.size() + 1), utf16(text));
}

// Nodes back to back, each from a 4-byte boundary.
static std::vector<uint8_t> siblings(std::initializer_list<std::vector<uint8_t>> nodes)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& n : nodes) {
        pad4(bytes);
        bytes.insert(bytes.end(), n.begin(), n.end());
    }
    return bytes;
}

// A crafted DLL of 4 KiB whose version data is tree, and 'X' in UTF-16 from the tree's end
// to the file's: any read past where it should stop picks up X's.
static std::vector<uint8_t> with_tree(const std::vector<uint8_t>& tree)
{
    std::vector<uint8_t> bytes = crafted_dll(4096);
    for (uint32_t at = CRAFTED_VERSION_AT; at + 2 <= bytes.size(); at += 2)
        put_le(bytes, at, 'X', 2);
    std::copy(tree.begin(), tree.end(), bytes.begin() + CRAFTED_VERSION_AT);
    return bytes;
}

// VS_FIXEDFILEINFO for file version 1.2.3.4 and product version 5.6.7.8.
static std::vector<uint8_t> fixed_file_info()
{
    std::vector<uint8_t> bytes(FIXED_FILE_INFO_SIZE, 0);
    put_le(bytes, FIXED_SIGNATURE, FIXED_FILE_INFO_MAGIC, 4);
    put_le(bytes, FIXED_STRUCT_VERSION, 0x10000, 4);
    put_le(bytes, FIXED_FILE_VERSION_MS, 0x10002, 4);
    put_le(bytes, FIXED_FILE_VERSION_LS, 0x30004, 4);
    put_le(bytes, FIXED_PRODUCT_VERSION_MS, 0x50006, 4);
    put_le(bytes, FIXED_PRODUCT_VERSION_LS, 0x70008, 4);
    return bytes;
}

// A version tree as resource compilers write it.
static std::vector<uint8_t> real_tree()
{
    std::vector<uint8_t> translation = {0x09, 0x04, 0xb0, 0x04};
    const uint16_t BINARY = VERSION_NODE_BINARY, TEXT = VERSION_NODE_TEXT;
    return node("VS_VERSION_INFO", BINARY, FIXED_FILE_INFO_SIZE, fixed_file_info(),
                siblings({node("StringFileInfo", TEXT, 0, {},
                               node("040904b0", TEXT, 0, {},
                                    siblings({text_node("CompanyName", "Me"), text_node("FileVersion", "1.2.3.4")}))),
                          node("VarFileInfo", TEXT, 0, {}, node("Translation", BINARY, 4, translation))}));
}

// A root node "A" with one child, the String node K = "VW" without the NUL of its value:
// 6 bytes of header, "K" and its NUL, 2 bytes of padding, then "VW".
static std::vector<uint8_t> unterminated_value_tree()
{
    std::vector<uint8_t> child = {16, 0, 3, 0, 1, 0, 'K', 0, 0, 0, 0, 0, 'V', 0, 'W', 0};
    return node("A", VERSION_NODE_BINARY, 0, {}, child);
}

TEST(VersionWalk, ReadsTheTreeOfAResourceCompiler)
{
    const std::vector<uint8_t> tree = real_tree();
    std::vector<uint8_t> bytes = with_tree(tree);
    put_le(bytes, CRAFTED_CLAIMED_AT, static_cast<uint32_t>(tree.size()), 4);
    const VersionInfo info = read_version(parse_image(bytes));
    EXPECT_TRUE(info.found);
    EXPECT_FALSE(info.tooLarge);
    EXPECT_EQ(std::vector<uint32_t>(info.fileVersion, info.fileVersion + 4), std::vector<uint32_t>({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint32_t>(info.productVersion, info.productVersion + 4),
              std::vector<uint32_t>({5, 6, 7, 8}));
    const std::map<std::string, std::string> strings = {{"CompanyName", "Me"}, {"FileVersion", "1.2.3.4"}};
    EXPECT_EQ(info.strings, strings);
}

// Damaged trees, each read only inside its nodes, its section and what the data entry claims.
TEST(VersionWalk, ReadsOnlyInsideTheNode)
{
    std::vector<uint8_t> keyToTheEnd = {10, 0, 1, 0, 1, 0, 'K', 0, 'L', 0};  // no NUL, no value
    std::vector<uint8_t> longChild = unterminated_value_tree();
    put_le(longChild, CRAFTED_ROOT_HEAD + VERSION_NODE_LENGTH, 0x100, 2);
    std::vector<uint8_t> shortRoot = real_tree();
    // The root's header and key in 40 bytes, then the fixed file info's signature and versions, not the rest.
    put_le(shortRoot, VERSION_NODE_LENGTH, 40 + FIXED_PRODUCT_VERSION_LS + 4, 2);
    std::vector<uint8_t> longRoot = longChild;  // both longer than what holds them
    put_le(longRoot, VERSION_NODE_LENGTH, 0xfffc, 2);
    const uint32_t treeEnd = static_cast<uint32_t>(longRoot.size());  // where the section or the claim ends
    std::vector<uint8_t> sectionEnds = with_tree(longRoot);
    put_le(sectionEnds, CRAFTED_RAW_SIZE_AT, CRAFTED_VERSION_AT - CRAFTED_RSRC_AT + treeEnd, 4);
    std::vector<uint8_t> claimEnds = with_tree(longRoot);
    put_le(claimEnds, CRAFTED_CLAIMED_AT, treeEnd, 4);
    const std::map<std::string, std::string> vw = {{"K", "VW"}};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool found;
        std::map<std::string, std::string> strings;
    } rows[] = {
        {"a key without its NUL", with_tree(node("A", VERSION_NODE_BINARY, 0, {}, keyToTheEnd)), false, {{"KL", ""}}},
        {"a value without its NUL", with_tree(unterminated_value_tree()), false, vw},
        {"a child longer than its parent", with_tree(longChild), false, vw},
        {"a root too short for its fixed file info", with_tree(shortRoot), false, {}},
        {"a root longer than its section's raw data", sectionEnds, false, vw},
        {"a root longer than its data entry claims", claimEnds, false, vw},
    };
    for (const auto& row : rows) {
        read_everything(row.bytes);
        const VersionInfo info = read_version(parse_image(row.bytes));
        EXPECT_EQ(info.found, row.found) << row.what;
        EXPECT_FALSE(info.tooLarge) << row.what;
        EXPECT_EQ(info.strings, row.strings) << row.what;
    }
}

TEST(VersionWalk, StopsAtANodeShorterThanItsHeader)
{
    for (uint16_t length : {0, 1, 4, 5}) {
        std::vector<uint8_t> shortNode = {0, 0, 0, 0, 1, 0, 'S', 0};  // type 1 and a key, were it read
        put_le(shortNode, VERSION_NODE_LENGTH, length, 2);
        const std::vector<uint8_t> tree =
            node("A", VERSION_NODE_BINARY, 0, {}, siblings({text_node("K", "V"), shortNode, text_node("L", "W")}));
        const std::vector<uint8_t> bytes = with_tree(tree);
        read_everything(bytes);
        const VersionInfo info = read_version(parse_image(bytes));
        EXPECT_FALSE(info.tooLarge) << length;
        EXPECT_EQ(info.strings, (std::map<std::string, std::string>{{"K", "V"}})) << length;
    }
}

TEST(VersionWalk, StopsAfterTheMostNodes)
{
    const struct {
        uint32_t children;
        bool tooLarge;
    } rows[] = {
        {MAX_VERSION_NODES - 1, false},  // with the root, the most nodes it reads
        {MAX_VERSION_NODES, true},
        {MOST_VERSION_CHILDREN, true},
    };
    for (const auto& row : rows) {
        const VersionInfo info = read_version(parse_image(version_nodes_file(65536 + 1024, row.children)));
        EXPECT_EQ(info.tooLarge, row.tooLarge) << row.children;
        EXPECT_FALSE(info.found) << row.children;
        EXPECT_TRUE(info.strings.empty()) << row.children;
    }
}

// The crafted files get every file check, and a version check that says what the walk met.
TEST(VersionWalk, TheCraftedFilesGetEveryFileCheck)
{
    const uint32_t size = 1 << 20;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Verdict verdict;
        const char* detail;
    } rows[] = {
        {"a root of length 0", zero_length_version_file(size), Verdict::Warn, "no version resource"},
        {"8,190 nodes", version_nodes_file(size, MOST_VERSION_CHILDREN), Verdict::Fail,
         "version resource too large to read"},
    };
    for (const auto& row : rows) {
        const Report report = read_everything(row.bytes);
        ASSERT_EQ(report.fatal, "") << row.what;
        std::vector<std::string> names;
        for (const CheckResult& c : report.checks)
            names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"file", "module-name", "exports", "imports", "version", "sha256"}))
            << row.what;
        ASSERT_EQ(report.checks.size(), 6u) << row.what;
        EXPECT_EQ(report.checks[4].verdict, row.verdict) << row.what;
        EXPECT_EQ(report.checks[4].detail, row.detail) << row.what;
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: pe_robustness_tests DLL\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    dll.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (dll.size() < 1024) {
        fprintf(stderr, "%s: not the DLL\n", argv[1]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
