// The reader on the crafted files at 1 MiB and at the 64 MiB that mimicor-check reads at most:
// each is parsed and walked in well under a second. Built for speed, without sanitizers, so
// that the time is the reader's own; the file checks' time, SHA-256 and all, is a figure.
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>

#include "checks/file_check.h"
#include "tests/check/crafted_version.h"

// The file checks' verdict on the version resource of a file.
static CheckResult version_check(const std::vector<uint8_t>& bytes)
{
    Report report;
    check_file(bytes, {"", "1.0.0"}, report);
    for (const CheckResult& c : report.checks)
        if (c.name == "version")
            return c;
    return {ReportSection::File, "none", Verdict::Skip, report.fatal};
}

TEST(VersionTiming, TheCraftedFilesAreReadInUnderASecond)
{
    const struct {
        const char* what;
        uint32_t size;
        bool many;  // 8,190 nodes, not a root of length 0
    } files[] = {
        {"a root of length 0, 1 MiB", 1u << 20, false},
        {"a root of length 0, 64 MiB", 64u << 20, false},
        {"8,190 nodes, 1 MiB", 1u << 20, true},
        {"8,190 nodes, 64 MiB", 64u << 20, true},
    };
    for (const auto& file : files) {
        const std::vector<uint8_t> bytes =
            file.many ? version_nodes_file(file.size, MOST_VERSION_CHILDREN) : zero_length_version_file(file.size);
        const auto start = std::chrono::steady_clock::now();
        const Image image = parse_image(bytes);
        const VersionInfo info = read_version(image);
        read_exports(image);
        read_imports(image);
        read_load_config(image);
        read_debug_entries(image);
        const auto read = std::chrono::steady_clock::now();
        const CheckResult check = version_check(bytes);
        const auto checked = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(read - start).count();
        EXPECT_EQ(info.found, false) << file.what;
        EXPECT_EQ(info.tooLarge, file.many) << file.what;
        EXPECT_TRUE(info.strings.empty()) << file.what;
        EXPECT_EQ(check.verdict, file.many ? Verdict::Fail : Verdict::Warn) << file.what;
        EXPECT_EQ(check.detail, file.many ? "version resource too large to read" : "no version resource") << file.what;
        EXPECT_LT(seconds, 1.0) << file.what;
        printf("figure: PE reader on a crafted version resource (%s): %.1f ms, the file checks %.0f ms\n", file.what,
               seconds * 1000, std::chrono::duration<double>(checked - read).count() * 1000);
    }
}
