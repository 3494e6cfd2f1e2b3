// What mimicor-tests found: one result a test, written as its line, the run's summary and
// exit code, and JUnit XML. Portable, so that the text is tested natively.
#pragma once

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

#include "checks/report.h"

// A fact about the machine or a test, as name and value.
typedef std::pair<std::string, std::string> Property;

// Ok, Fail or Skip, named as mimicor-check names its verdicts.
struct Result {
    std::string name;
    Verdict verdict;
    double seconds;      // how long the program ran; 0 when it did not
    std::string reason;  // why it failed or did not run; "" when ok
    std::string output;  // what the program printed, UTF-8 or not
    std::vector<Property> properties = {};  // how the test was run: "front", how the front was had
};

// How many of a result's last output lines its FAIL line shows.
const size_t FAIL_LINES = 12;

// The last count lines of a program's output, without empty ones at its end.
std::string last_lines(const std::string& output, size_t count);

// A result as text: "ok    NAME    1.2 s", the reason after it, then each property as
// "[name: value]", and for a FAIL the output's last lines under it, indented; names are padded
// to width. Ends with a line end.
std::string result_line(const Result& result, size_t width);

// "N passed, N failed, N skipped".
std::string summary_line(const std::vector<Result>& results);

// EXIT_PASSED when no test failed, else EXIT_FAILED.
int run_exit_code(const std::vector<Result>& results);

// Text for XML, in an element or an attribute: markup characters as references, a character
// XML 1.0 cannot hold and an invalid UTF-8 byte as U+FFFD.
std::string xml_text(const std::string& text);

// The run as a JUnit XML document: one testsuite, the machine as its properties, one
// testcase a result, with its properties, a failure or skipped element and the program's output.
std::string junit_xml(const std::vector<Result>& results, const std::vector<Property>& machine);
