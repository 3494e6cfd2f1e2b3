// The report: exit codes, the text layout the tests and users read, JSON escaping.
#include <gtest/gtest.h>

#include "check/report.h"

// A report holding one check per verdict given.
static Report with(std::initializer_list<Verdict> verdicts)
{
    Report report;
    for (Verdict v : verdicts)
        add_check(report, "file", "x", v, "");
    return report;
}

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
    Report fatal = with({Verdict::Ok});
    fatal.fatal = "the file is empty";
    EXPECT_EQ(exit_code(fatal), EXIT_CANNOT_CHECK);
}

TEST(Report, TextHasOneTitlePerSectionAndASummary)
{
    Report report;
    add_check(report, "file", "exports", Verdict::Ok, "three");
    add_check(report, "file", "imports", Verdict::Fail, "extra GetTickCount");
    add_check(report, "environment", "timer", Verdict::Warn, "not available");
    add_check(report, "environment", "monitors", Verdict::Skip, "not run: no reason");
    report.findings.push_back({"timer", "a cause", "some advice"});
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
    add_check(report, "file", "exports", Verdict::Ok, "three");
    add_check(report, "live", "typing", Verdict::Fail, "read back \"Tpe\"");
    add_check(report, "live", "cursor-negative", Verdict::Skip, "no monitor");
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
