// The PE reader and the file checks on damaged files: every truncation of the real DLL,
// its headers and tables overwritten with edge values, seeded random mutations, and junk.
// Built with AddressSanitizer and the library's bounds assertions, so any read outside
// the file's bytes stops the test. Usage: pe_robustness_tests DLL
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <iterator>
#include <random>

#include "check/file_check.h"
#include "check/sha256.h"

static std::vector<uint8_t> dll;

// Runs every reader over the bytes and the file checks after them; returns the checks' report.
static Report read_everything(const std::vector<uint8_t>& bytes)
{
    // An exact copy, so that the vector's capacity ends where the file does.
    const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    const Image image = parse_image(copy);
    for (uint32_t i = 0; i < 16; ++i)
        string_at(image, image.directoryRva[i]);
    read_exports(image);
    read_imports(image);
    read_version(image);
    Report report;
    check_file(copy, {"", "1.0.0"}, report);
    return report;
}

// Writes a little-endian value of size bytes at an offset, if it fits.
static void put(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(PeRobustness, TheRealDllPassesEveryFileCheck)
{
    Report report;
    check_file(dll, {sha256_hex(dll.data(), dll.size()).c_str(), "1.0.0"}, report);
    ASSERT_EQ(report.fatal, "");
    ASSERT_EQ(report.checks.size(), 6u);
    for (const CheckResult& c : report.checks)
        EXPECT_EQ(c.verdict, Verdict::Ok) << c.name << ": " << c.detail;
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
                put(bytes, offset, value, width);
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
            put(bytes, offset, value, 1 + random() % 4);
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
    farSignature[0] = 'M';
    farSignature[1] = 'Z';
    put(farSignature, 0x3c, 0xfffffffeu, 4);  // the PE signature "after" the end, wrapping to the start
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
