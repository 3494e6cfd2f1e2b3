// The report: exit codes, the text layout the tests and users read, JSON escaping, UTF-8.
#include <gtest/gtest.h>

#include "checks/report.h"
#include "text/utf8.h"

// A report holding one check per verdict given.
static Report with(std::initializer_list<Verdict> verdicts)
{
    Report report;
    // Each verdict becomes one check with the same section and name and an empty detail, so rows
    // built from this differ by verdicts alone; an empty list leaves a report without checks.
    for (Verdict v : verdicts)
        add_check(report, ReportSection::File, "x", v, "");
    return report;
}

// A single Fail decides the exit code wherever it stands, as in Warn, Fail, Ok. Warn and Skip
// still pass, and so does a report without checks.
TEST(Report, ExitCodeFollowsTheWorstVerdict)
{
    struct Row {
        Report report;
        int exit;
    } rows[] = {
        {with({Verdict::Ok, Verdict::Ok}), EXIT_PASSED},
        {with({Verdict::Ok, Verdict::Warn}), EXIT_PASSED},
        {with({Verdict::Warn, Verdict::Fail, Verdict::Ok}), EXIT_FAILED},
        {with({Verdict::Ok, Verdict::Skip}), EXIT_PASSED},
        {with({Verdict::Skip, Verdict::Fail}), EXIT_FAILED},
        {with({}), EXIT_PASSED},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exit_code(row.report), row.exit);
    // The reason in fatal outranks the verdicts: the one check here is Ok, yet the code is neither
    // passed nor failed.
    Report fatal = with({Verdict::Ok});
    fatal.fatal = "the file is empty";
    EXPECT_EQ(exit_code(fatal), EXIT_CANNOT_CHECK);
}

TEST(Report, TextHasOneTitlePerSectionAndASummary)
{
    Report report;
    add_check(report, ReportSection::File, "exports", Verdict::Ok, "three");
    add_check(report, ReportSection::File, "imports", Verdict::Fail, "extra GetTickCount");
    add_check(report, ReportSection::Environment, "timer", Verdict::Warn, "not available");
    add_check(report, ReportSection::Environment, "monitors", Verdict::Skip, "not run: no reason");
    // A finding holds a check's name, a cause and an advice, in that order; the text puts the
    // advice on a line of its own.
    report.findings.push_back({"timer", "a cause", "some advice"});
    // The whole text is compared, so spacing counts: the verdict fills 6 columns and the name 17,
    // which starts each detail at the same column.
    EXPECT_EQ(report_text(report),
              "The file\n"
              "ok    exports          three\n"
              "FAIL  imports          extra GetTickCount\n"
              "\n"
              "The environment\n"
              "warn  timer            not available\n"
              "skip  monitors         not run: no reason\n"
              "\n"
              "Diagnosis\n"
              "  timer: a cause\n"
              "    what to do: some advice\n"
              "\n"
              "Summary: 1 ok, 1 warn, 1 FAIL, 1 skip: this Mimicor.dll, or this desktop, fails the checks marked FAIL\n");
}

TEST(Report, CannotCheckIsOneLine)
{
    Report report;
    report.dll = "C:\\x\\Mimicor.dll";
    // With fatal set, the path and the reason replace the sections and the summary.
    report.fatal = "the file is empty";
    EXPECT_EQ(report_text(report), "mimicor-check: cannot check C:\\x\\Mimicor.dll: the file is empty\n");
}

TEST(Report, JsonEscapesWhatJsonMust)
{
    EXPECT_EQ(json_string("C:\\dir\\\"a\"\n\t\x01"), "\"C:\\\\dir\\\\\\\"a\\\"\\u000a\\u0009\\u0001\"");
    EXPECT_EQ(json_string("M\xc3\xbcller"), "\"M\xc3\xbcller\"") << "UTF-8 passes as it is";
}

TEST(Report, JsonHoldsEveryVerdictAndTheExitCode)
{
    Report report;
    report.checker = "mimicor-check 1.0.0";
    report.dll = "Mimicor.dll";
    add_check(report, ReportSection::File, "exports", Verdict::Ok, "three");
    add_check(report, ReportSection::Live, "typing", Verdict::Fail, "read back \"Tpe\"");
    add_check(report, ReportSection::Live, "cursor-negative", Verdict::Skip, "no monitor");
    // "live" stays false although two checks are in the Live section, so it does not follow from
    // the checks. The verdict is spelled FAIL in a check but its count has the key "fail".
    EXPECT_EQ(report_json(report),
              "{\n"
              "  \"checker\": \"mimicor-check 1.0.0\",\n"
              "  \"dll\": \"Mimicor.dll\",\n"
              "  \"live\": false,\n"
              "  \"checks\": [\n"
              "    {\"section\": \"file\", \"name\": \"exports\", \"verdict\": \"ok\", \"detail\": \"three\"},\n"
              "    {\"section\": \"live\", \"name\": \"typing\", \"verdict\": \"FAIL\", \"detail\": \"read back \\\"Tpe\\\"\"},\n"
              "    {\"section\": \"live\", \"name\": \"cursor-negative\", \"verdict\": \"skip\", \"detail\": \"no monitor\"}\n"
              "  ],\n"
              "  \"findings\": [\n"
              "  ],\n"
              "  \"summary\": {\"ok\": 1, \"warn\": 0, \"fail\": 1, \"skip\": 1},\n"
              "  \"exit\": 1\n"
              "}\n");
}

TEST(Report, EveryInvalidUtf8ByteBecomesTheReplacementCharacter)
{
    const std::string R = "\xef\xbf\xbd";  // U+FFFD
    // Replacement goes byte by byte, not once per broken sequence: ED A0 80 would decode to
    // U+D800, so its three bytes give three U+FFFD. The literal with 0xFF is split because the c
    // after it is a hex digit and would join the escape.
    const struct {
        const char* name;
        std::string in, out;
    } rows[] = {
        {"ASCII", "Mimicor.dll", "Mimicor.dll"},
        {"two, three and four bytes", "\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a lone 0xFF", "Mimi\xff" "cor.dll", "Mimi" + R + "cor.dll"},
        {"a continuation byte alone", "a\x80z", "a" + R + "z"},
        {"a lead byte at the end", "ab\xe2\x82", "ab" + R + R},
        {"an overlong slash", "\xc0\xaf", R + R},
        {"a surrogate", "\xed\xa0\x80", R + R + R},
        {"above U+10FFFF", "\xf4\x90\x80\x80", R + R + R + R},
    };
    for (const auto& row : rows)
        EXPECT_EQ(valid_utf8(row.in), row.out) << row.name;

    // The text and the JSON hold no invalid byte, whatever a check's detail held.
    Report report;
    add_check(report, ReportSection::File, "module-name", Verdict::Fail, "names the module \"Mimi\xff\"");
    // 0xFF occurs nowhere in valid UTF-8, so finding none shows that the byte was replaced.
    EXPECT_EQ(report_text(report).find('\xff'), std::string::npos);
    EXPECT_NE(report_text(report).find("\"Mimi" + R + "\""), std::string::npos);
    EXPECT_EQ(json_string("Mimi\xff"), "\"Mimi" + R + "\"");
}
