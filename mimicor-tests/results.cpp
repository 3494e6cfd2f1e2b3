// The results' text and JUnit XML.
#include "mimicor-tests/results.h"

#include "text/format.h"
#include "text/utf8.h"

// The widest a time is printed, "999.9 s", so that a skip's reason lines up with the others'.
static const char* const NO_TIME = "       ";

// How much of a program's output the XML keeps: its end, where a failure shows.
static const size_t XML_OUTPUT_BYTES = 256 * 1024;

std::string last_lines(const std::string& output, size_t count)
{
    size_t end = output.size();
    while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r'))
        --end;
    size_t start = end;
    for (size_t lines = 0; start > 0 && lines < count; --start)
        if (output[start - 1] == '\n' && ++lines == count)
            break;
    return output.substr(start, end - start);
}

// Each line of text under a FAIL, indented and marked as the program's.
static std::string quoted_lines(const std::string& text)
{
    std::string quoted;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        quoted += "      | " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return quoted;
}

std::string result_line(const Result& result, size_t width)
{
    std::string line = format("%-4s  %-*s  ", verdict_name(result.verdict), static_cast<int>(width), result.name.c_str());
    line += result.verdict == Verdict::Skip ? NO_TIME : format("%5.1f s", result.seconds);
    if (!result.reason.empty())
        line += "  " + result.reason;
    for (const Property& property : result.properties)
        line += "  [" + property.first + ": " + property.second + "]";
    line = valid_utf8(line) + "\n";
    if (result.verdict == Verdict::Fail)
        line += quoted_lines(valid_utf8(last_lines(result.output, FAIL_LINES)));
    return line;
}

// How many results have the verdict.
static unsigned count(const std::vector<Result>& results, Verdict verdict)
{
    unsigned n = 0;
    for (const Result& result : results)
        n += result.verdict == verdict;
    return n;
}

std::string summary_line(const std::vector<Result>& results)
{
    return format("%u passed, %u failed, %u skipped", count(results, Verdict::Ok), count(results, Verdict::Fail),
                  count(results, Verdict::Skip));
}

int run_exit_code(const std::vector<Result>& results)
{
    return count(results, Verdict::Fail) > 0 ? EXIT_FAILED : EXIT_PASSED;
}

// Whether the code point of a valid UTF-8 sequence may stand in an XML 1.0 document.
static bool xml_character(uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c < 0xfffe) || c >= 0x10000;
}

// The code point of the valid UTF-8 sequence at text[i], and its length in bytes.
static uint32_t code_point(const std::string& text, size_t i, size_t* length)
{
    const uint8_t first = static_cast<uint8_t>(text[i]);
    *length = first < 0x80 ? 1 : first < 0xe0 ? 2 : first < 0xf0 ? 3 : 4;
    uint32_t c = *length == 1 ? first : first & (0x7f >> *length);
    for (size_t k = 1; k < *length; ++k)
        c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3f);
    return c;
}

std::string xml_text(const std::string& text)
{
    const std::string valid = valid_utf8(text);
    std::string xml;
    for (size_t i = 0; i < valid.size();) {
        size_t length = 1;
        const uint32_t c = code_point(valid, i, &length);
        if (c == '&')
            xml += "&amp;";
        else if (c == '<')
            xml += "&lt;";
        else if (c == '>')
            xml += "&gt;";
        else if (c == '"')
            xml += "&quot;";
        else if (c == '\'')
            xml += "&apos;";
        else if (c == '\r')
            xml += "&#13;";
        else if (!xml_character(c))
            xml += "\xef\xbf\xbd";
        else
            xml += valid.substr(i, length);
        i += length;
    }
    return xml;
}

// The counts and time a testsuite and testsuites element carry.
static std::string counts(const std::vector<Result>& results)
{
    double seconds = 0;
    for (const Result& result : results)
        seconds += result.seconds;
    return format(" tests=\"%u\" failures=\"%u\" errors=\"0\" skipped=\"%u\" time=\"%.3f\"",
                  static_cast<unsigned>(results.size()), count(results, Verdict::Fail), count(results, Verdict::Skip),
                  seconds);
}

// A properties element, indented, and its property elements; "" for none.
static std::string properties(const std::vector<Property>& list, const std::string& indent)
{
    if (list.empty())
        return "";
    std::string xml = indent + "<properties>\n";
    for (const Property& property : list)
        xml += indent + "  <property name=\"" + xml_text(property.first) + "\" value=\"" + xml_text(property.second) +
               "\"/>\n";
    return xml + indent + "</properties>\n";
}

// One testcase element.
static std::string testcase(const Result& result)
{
    std::string xml = "    <testcase name=\"" + xml_text(result.name) + "\" classname=\"mimicor-tests\"" +
                      format(" time=\"%.3f\"", result.seconds) + ">\n";
    xml += properties(result.properties, "      ");
    if (result.verdict == Verdict::Fail)
        xml += "      <failure message=\"" + xml_text(result.reason) + "\">" +
               xml_text(last_lines(result.output, FAIL_LINES)) + "</failure>\n";
    else if (result.verdict == Verdict::Skip)
        xml += "      <skipped message=\"" + xml_text(result.reason) + "\"/>\n";
    const size_t keep = result.output.size() < XML_OUTPUT_BYTES ? result.output.size() : XML_OUTPUT_BYTES;
    if (keep > 0)
        xml += "      <system-out>" + xml_text(result.output.substr(result.output.size() - keep)) + "</system-out>\n";
    return xml + "    </testcase>\n";
}

std::string junit_xml(const std::vector<Result>& results, const std::vector<Property>& machine)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"mimicor-tests\"" +
                      counts(results) + ">\n  <testsuite name=\"mimicor-tests\"" + counts(results) + ">\n";
    xml += properties(machine, "    ");
    for (const Result& result : results)
        xml += testcase(result);
    return xml + "  </testsuite>\n</testsuites>\n";
}
