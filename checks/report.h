// The verdicts of one run: one line per check, the findings that explain them and a
// summary, written as text and as JSON from the same record.
#pragma once

#include <stdint.h>

#include <stddef.h>

#include <string>
#include <vector>

// Skip: the check did not run, for the reason its detail gives; never counted as ok.
enum class Verdict : uint8_t { Ok, Warn, Fail, Skip };

// The report's sections of checks, in the order they run; the JSON names each check's section.
// (Not Section: that is a section of a PE image.)
enum class ReportSection : uint8_t { File, Environment, Live };

// A check's verdict and what it saw, before it is recorded under the check's name.
struct Outcome {
    Verdict verdict;
    std::string detail;
};

struct CheckResult {
    ReportSection section;
    std::string name;     // one word, hyphenated
    Verdict verdict;
    std::string detail;
};

// A likely cause of what was seen, with what the user can do about it.
struct Finding {
    std::string id;  // one word, hyphenated
    std::string cause;
    std::string advice;
};

struct Report {
    std::string checker;  // "mimicor-check 1.0.0"
    std::string dll;      // the path checked, UTF-8
    bool live = false;
    std::vector<CheckResult> checks;
    std::vector<Finding> findings;
    std::string fatal;    // why the DLL could not be checked at all; empty when it could
    void (*out)(const std::string& text) = nullptr;  // prints each line as it comes, if set
};

// The names of a table of checks, each row with a name, in the table's order.
template <typename Row, size_t N>
std::vector<const char*> names_of(const Row (&rows)[N])
{
    std::vector<const char*> names;
    for (const Row& row : rows)
        names.push_back(row.name);
    return names;
}

// Exit codes: nothing failed, a check failed, the DLL could not be checked at all.
const int EXIT_PASSED = 0;
const int EXIT_FAILED = 1;
const int EXIT_CANNOT_CHECK = 2;

// "ok", "warn", "FAIL" or "skip".
const char* verdict_name(Verdict verdict);

// "file", "environment" or "live", as the JSON names a section.
const char* section_name(ReportSection section);

// Records a check, and prints it (after its section's title when the section changes). The
// detail may hold bytes from the file; each that is no valid UTF-8 becomes U+FFFD.
void add_check(Report& report, ReportSection section, const char* name, Verdict verdict, const std::string& detail);

// The exit code the report calls for.
int exit_code(const Report& report);

// One check as a text line: verdict, name and detail in columns.
std::string check_line(const CheckResult& check);

// The checks from index first on as text, each section's title before its first check.
std::string checks_text(const Report& report, size_t first);

// The findings as an indented block under a title; empty when there are none.
std::string findings_text(const Report& report);

// "Summary: N ok, N warn, N FAIL, N skip" and what it means.
std::string summary_line(const Report& report);

// The one line printed when the DLL could not be checked at all.
std::string fatal_line(const Report& report);

// The whole report as text, as the program prints it.
std::string report_text(const Report& report);

// The whole report as a JSON object.
std::string report_json(const Report& report);

// A JSON string literal of UTF-8 text, an invalid byte written as U+FFFD.
std::string json_string(const std::string& text);
