// Text and JSON views of a run's verdicts.
#include "checks/report.h"

#include "text/format.h"
#include "text/utf8.h"

// What a section is called: its title in the text and its name in the JSON.
struct SectionNames {
    const char* title;
    const char* name;
};

// A section's names; every section is listed, so that a new one fails the build until it has its own.
static SectionNames section_names(ReportSection section)
{
    switch (section) {
    case ReportSection::File: return {"The file", "file"};
    case ReportSection::Environment: return {"The environment", "environment"};
    case ReportSection::Live: return {"Live (typed and clicked into a window of its own)", "live"};
    }
    // Reached only by a value outside the enumerators; both names are then empty, so section_name
    // gives an empty string, not a null pointer.
    return {"", ""};
}

const char* section_name(ReportSection section)
{
    return section_names(section).name;
}

// The same words go into the text column and the JSON's "verdict" values, so a changed spelling
// changes both. None is longer than the four characters check_line pads to.
const char* verdict_name(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Warn: return "warn";
    case Verdict::Fail: return "FAIL";
    case Verdict::Skip: return "skip";
    }
    return "";
}

std::string check_line(const CheckResult& check)
{
    // The padding puts the detail after 4 + 2 + 15 + 2 = 23 characters. A name longer than 15 is
    // not cut; it pushes its detail to the right.
    return format("%-4s  %-15s  ", verdict_name(check.verdict), check.name.c_str()) + check.detail;
}

// The text that goes before a check: its section's title when the section starts there.
static std::string heading_before(const Report& report, size_t index)
{
    // The comparison is with the check recorded before, not the one printed before, so a check
    // printed alone by add_check gets a title only when it opens its section. A section that
    // resumes after another gets its title again.
    const ReportSection section = report.checks[index].section;
    if (index > 0 && report.checks[index - 1].section == section)
        return "";
    return std::string(index > 0 ? "\n" : "") + section_names(section).title + "\n";
}

std::string checks_text(const Report& report, size_t first)
{
    std::string text;
    for (size_t i = first; i < report.checks.size(); ++i)
        text += heading_before(report, i) + check_line(report.checks[i]) + "\n";
    return text;
}

void add_check(Report& report, ReportSection section, const char* name, Verdict verdict, const std::string& detail)
{
    // Recorded before it is printed, because checks_text reads the record; the new check is then
    // the last, and size() - 1 cannot wrap. Cleaning the detail here gives the text and the JSON
    // the same bytes.
    report.checks.push_back({section, name, verdict, valid_utf8(detail)});
    if (report.out != nullptr)
        report.out(checks_text(report, report.checks.size() - 1));
}

// How many checks have a verdict.
static uint32_t count(const Report& report, Verdict verdict)
{
    uint32_t n = 0;
    for (const CheckResult& check : report.checks)
        n += check.verdict == verdict;
    return n;
}

int exit_code(const Report& report)
{
    // A fatal reason outranks failed checks: with two FAILs and a reason the code is 2, not 1.
    // Warnings and skips alone leave it at 0.
    if (!report.fatal.empty())
        return EXIT_CANNOT_CHECK;
    return count(report, Verdict::Fail) > 0 ? EXIT_FAILED : EXIT_PASSED;
}

std::string findings_text(const Report& report)
{
    if (report.findings.empty())
        return "";
    std::string text = "Diagnosis\n";
    for (const Finding& f : report.findings) {
        text += format("  %s: ", f.id.c_str()) + f.cause + "\n";
        if (!f.advice.empty())
            text += "    what to do: " + f.advice + "\n";
    }
    return text;
}

std::string summary_line(const Report& report)
{
    const uint32_t failed = count(report, Verdict::Fail), skipped = count(report, Verdict::Skip);
    std::string line = format("Summary: %u ok, %u warn, %u FAIL, %u skip: ", count(report, Verdict::Ok),
                              count(report, Verdict::Warn), failed, skipped);
    // A failure decides the sentence, live or not, and skipped checks then show only in the
    // counts. With no failure, 2 skipped checks add the closing clause; warnings never change the
    // wording.
    if (failed > 0)
        return line + "this Mimicor.dll, or this desktop, fails the checks marked FAIL";
    const char* const not_run = skipped > 0 ? "; the checks marked skip did not run" : "";
    if (!report.live)
        return line + "the file is sound; run with --live to watch it type and click" + not_run;
    return line + "Mimicor.dll works on this desktop" + not_run;
}

std::string fatal_line(const Report& report)
{
    return "mimicor-check: cannot check " + report.dll + ": " + report.fatal;
}

std::string report_text(const Report& report)
{
    std::string text = checks_text(report, 0);
    // A fatal reason takes the place of findings and summary, but the checks recorded before it
    // are still shown.
    if (!report.fatal.empty())
        return text + fatal_line(report) + "\n";
    const std::string findings = findings_text(report);
    if (!findings.empty())
        text += "\n" + findings;
    return text + "\n" + summary_line(report) + "\n";
}

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : valid_utf8(text)) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (byte < 0x20)
            quoted += format("\\u%04x", byte);
        else
            quoted += c;
    }
    return quoted + "\"";
}

// One check as a JSON object.
static std::string check_json(const CheckResult& check)
{
    return "{\"section\": " + json_string(section_name(check.section)) + ", \"name\": " + json_string(check.name) +
           ", \"verdict\": " + json_string(verdict_name(check.verdict)) + ", \"detail\": " + json_string(check.detail) +
           "}";
}

// One finding as a JSON object.
static std::string finding_json(const Finding& finding)
{
    return "{\"id\": " + json_string(finding.id) + ", \"cause\": " + json_string(finding.cause) +
           ", \"advice\": " + json_string(finding.advice) + "}";
}

std::string report_json(const Report& report)
{
    std::string json = "{\n  \"checker\": " + json_string(report.checker) + ",\n  \"dll\": " + json_string(report.dll) +
                       ",\n  \"live\": " + (report.live ? "true" : "false") + ",\n  \"checks\": [";
    // The comma goes before each item but the first, so none trails and an empty list is still
    // valid JSON.
    for (size_t i = 0; i < report.checks.size(); ++i)
        json += std::string(i > 0 ? "," : "") + "\n    " + check_json(report.checks[i]);
    json += "\n  ],\n  \"findings\": [";
    for (size_t i = 0; i < report.findings.size(); ++i)
        json += std::string(i > 0 ? "," : "") + "\n    " + finding_json(report.findings[i]);
    // The key here is "fail" in lower case, though a check's own verdict reads "FAIL".
    json += format("\n  ],\n  \"summary\": {\"ok\": %u, \"warn\": %u, \"fail\": %u, \"skip\": %u},\n",
                   count(report, Verdict::Ok), count(report, Verdict::Warn), count(report, Verdict::Fail),
                   count(report, Verdict::Skip));
    // "reason" is present only when the DLL could not be checked. Its trailing comma is valid
    // because "exit" always follows.
    if (!report.fatal.empty())
        json += "  \"reason\": " + json_string(report.fatal) + ",\n";
    return json + format("  \"exit\": %d\n}\n", exit_code(report));
}
