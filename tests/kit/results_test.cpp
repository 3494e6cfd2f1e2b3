// The test kit runner's results: each line, the summary, the exit code and the JUnit XML,
// exactly as mimicor-tests prints and writes them.
#include <gtest/gtest.h>

#include "mimicor-tests/results.h"

// Each test feeds literal inputs to the functions of kit/results.h and compares the returned
// strings whole, so one changed space or line break fails. Most inputs sit in tables of cases,
// whose failure messages name the case at fault. The tests share no state and can run in any
// order. The rules for last lines and for XML text are tested by themselves, then show again
// inside the expected result lines and JUnit document.
struct LastLinesCase {
    const char* output;
    // An upper limit: asking for 5 lines of a two-line output gives both.
    size_t count;
    const char* expected;
};

TEST(Results, LastLines)
{
    // Line breaks at the end are dropped before lines are counted, so "a\n\n\n" with 1 gives "a"
    // and not a blank line. A blank line in the middle does count: "a\n\nb" with 2 gives "\nb".
    const LastLinesCase cases[] = {
        {"a\nb\nc\n", 2, "b\nc"},
        {"a\nb", 5, "a\nb"},
        {"", 3, ""},
        {"a\n\n\n", 1, "a"},
        {"a\n\nb", 2, "\nb"},
        {"one line", 1, "one line"},
    };
    for (const LastLinesCase& c : cases)
        EXPECT_EQ(last_lines(c.output, c.count), c.expected) << "\"" << c.output << "\", " << c.count;
}

struct LineCase {
    Result result;
    const char* expected;
};

TEST(Results, Lines)
{
    std::string fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen += "line " + std::to_string(i) + "\n";
    const LineCase cases[] = {
        {{"wine.calls_test", Verdict::Ok, 1.26, "", "10 passed, 0 failed\n"}, "ok    wine.calls_test      1.3 s\n"},
        {{"wine.keys_test", Verdict::Skip, 0, "not run: the front cannot be had", ""},
         "skip  wine.keys_test              not run: the front cannot be had\n"},
        {{"wine.mouse_test", Verdict::Fail, 123.45, "exit code 1, expected 0", "FAILED: a\nbad byte \xff\n\n"},
         "FAIL  wine.mouse_test    123.5 s  exit code 1, expected 0\n"
         "      | FAILED: a\n"
         "      | bad byte \xef\xbf\xbd\n"},
        {{"wine.text_test", Verdict::Fail, 90, "still running after 90 s, so it was ended", fourteen},
         "FAIL  wine.text_test      90.0 s  still running after 90 s, so it was ended\n"
         "      | line 3\n      | line 4\n      | line 5\n      | line 6\n      | line 7\n      | line 8\n"
         "      | line 9\n      | line 10\n      | line 11\n      | line 12\n      | line 13\n      | line 14\n"},
        {{"check.dll-live", Verdict::Fail, 0, "it could not be started, error 2", ""},
         "FAIL  check.dll-live       0.0 s  it could not be started, error 2\n"},
        {{"wine.keys_test", Verdict::Ok, 2.4, "", "", {{"front", "click"}}}, "ok    wine.keys_test       2.4 s  [front: click]\n"},
        {{"wine.keys_test", Verdict::Skip, 0, "not run: refused", "", {{"front", "refused"}}},
         "skip  wine.keys_test              not run: refused  [front: refused]\n"},
        {{"wine.text_test", Verdict::Fail, 3, "exit code 1, expected 0", "FAILED: x\n", {{"front", "SetForegroundWindow"}}},
         "FAIL  wine.text_test       3.0 s  exit code 1, expected 0  [front: SetForegroundWindow]\n      | FAILED: x\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(result_line(c.result, 17), c.expected) << c.result.name;
}

struct SummaryCase {
    std::vector<Verdict> verdicts;
    const char* summary;
    // Failures alone decide it: a run where every test was skipped still gives EXIT_PASSED.
    int exit;
};

TEST(Results, SummaryAndExitCode)
{
    const SummaryCase cases[] = {
        {{Verdict::Ok, Verdict::Fail, Verdict::Skip, Verdict::Ok}, "2 passed, 1 failed, 1 skipped", EXIT_FAILED},
        {{Verdict::Ok, Verdict::Skip, Verdict::Skip}, "1 passed, 0 failed, 2 skipped", EXIT_PASSED},
        {{Verdict::Skip}, "0 passed, 0 failed, 1 skipped", EXIT_PASSED},
        {{Verdict::Fail}, "0 passed, 1 failed, 0 skipped", EXIT_FAILED},
    };
    for (const SummaryCase& c : cases) {
        std::vector<Result> results;
        for (Verdict verdict : c.verdicts)
            results.push_back({"t", verdict, 0, "", ""});
        EXPECT_EQ(summary_line(results), c.summary);
        EXPECT_EQ(run_exit_code(results), c.exit) << c.summary;
    }
}

struct XmlCase {
    const char* text;
    const char* xml;
};

TEST(Results, XmlText)
{
    // A carriage return needs a character reference because XML parsers turn a bare one into a
    // line feed. Control characters, U+FFFE and U+FFFF are not allowed in XML 1.0 even when
    // validly encoded, so each becomes U+FFFD; 0x7f is allowed and stays.
    const XmlCase cases[] = {
        {"a<b>&\"'c", "a&lt;b&gt;&amp;&quot;&apos;c"},
        {"tab\tline\n", "tab\tline\n"},
        {"cr\r", "cr&#13;"},
        {"\x01\x1f\x7f", "\xef\xbf\xbd\xef\xbf\xbd\x7f"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const XmlCase& c : cases)
        EXPECT_EQ(xml_text(c.text), c.xml) << c.text;
    // The explicit length 7 carries the NUL, where a plain C string would end. The expected
    // literal is split because "e" would otherwise be read as another digit of \xbd.
    EXPECT_EQ(xml_text(std::string("nul\0end", 7)), "nul\xef\xbf\xbd" "end");
}

TEST(Results, JunitXml)
{
    const std::vector<Result> results = {
        {"wine.calls_test", Verdict::Ok, 0.25, "", "10 passed, 0 failed\n"},
        {"wine.mouse_test", Verdict::Fail, 1.5, "exit code 1, expected 0", "FAILED: x < y\n1 passed, 1 failed\n"},
        {"wine.keys_test", Verdict::Skip, 0, "not run: \"front\" & back", "", {{"front", "refused"}}},
        {"wine.text_test", Verdict::Ok, 2, "", "", {{"front", "click"}, {"a&b", "<c>"}}},
    };
    EXPECT_EQ(junit_xml(results, {{"windows", "Windows 10 <22H2>"}}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"mimicor-tests\" tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"3.750\">\n"
              "  <testsuite name=\"mimicor-tests\" tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"3.750\">\n"
              "    <properties>\n"
              "      <property name=\"windows\" value=\"Windows 10 &lt;22H2&gt;\"/>\n"
              "    </properties>\n"
              "    <testcase name=\"wine.calls_test\" classname=\"mimicor-tests\" time=\"0.250\">\n"
              "      <system-out>10 passed, 0 failed\n</system-out>\n"
              "    </testcase>\n"
              "    <testcase name=\"wine.mouse_test\" classname=\"mimicor-tests\" time=\"1.500\">\n"
              "      <failure message=\"exit code 1, expected 0\">FAILED: x &lt; y\n1 passed, 1 failed</failure>\n"
              "      <system-out>FAILED: x &lt; y\n1 passed, 1 failed\n</system-out>\n"
              "    </testcase>\n"
              "    <testcase name=\"wine.keys_test\" classname=\"mimicor-tests\" time=\"0.000\">\n"
              "      <properties>\n"
              "        <property name=\"front\" value=\"refused\"/>\n"
              "      </properties>\n"
              "      <skipped message=\"not run: &quot;front&quot; &amp; back\"/>\n"
              "    </testcase>\n"
              "    <testcase name=\"wine.text_test\" classname=\"mimicor-tests\" time=\"2.000\">\n"
              "      <properties>\n"
              "        <property name=\"front\" value=\"click\"/>\n"
              "        <property name=\"a&amp;b\" value=\"&lt;c&gt;\"/>\n"
              "      </properties>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

TEST(Results, JunitKeepsTheOutputsEnd)
{
    // The output is 8 bytes over 300 KiB and needs no escaping, so its length in the XML is
    // exactly what was kept.
    const std::string output = std::string(300 * 1024, 'a') + "the end\n";
    const std::string xml = junit_xml({{"t", Verdict::Ok, 0, "", output}}, {});
    // 12 is the length of the opening tag, so start is the first byte of the content.
    const size_t start = xml.find("<system-out>") + 12, end = xml.find("</system-out>");
    EXPECT_EQ(end - start, 256u * 1024u);
    EXPECT_EQ(xml.substr(end - 8, 8), "the end\n");
}
