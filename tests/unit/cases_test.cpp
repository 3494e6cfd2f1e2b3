// Every case of the shared tables, run against the input code and the recording platform.
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "tests/cases/cursor.h"
#include "tests/cases/key.h"
#include "tests/cases/mouse.h"

// Calls the input operation behind an export, as the library's export does.
static int32_t invoke(Export fn, const void* record, const int32_t* args)
{
    switch (fn) {
    case Export::Kevent:
        return press_keys(args[0], args[1], args[2], args[3]);
    case Export::Mevent:
        return mouse_action(args[0], args[1], args[2]);
    default:
        return place_cursor(record, args[1], args[2], args[3]);
    }
}

// Shows a case by its name in failure reports.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class Cases : public testing::TestWithParam<Case> {};

TEST_P(Cases, MakeExactlyTheirPlatformCalls)
{
    char why[256] = "";
    // The record once aligned and once at an odd address.
    for (uint32_t shift : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "record at byte " << shift);
        EXPECT_TRUE(check_case(GetParam(), shift, invoke, why, sizeof why)) << why;
    }
}

// Names a case for the test report: its text with everything but letters and digits as '_'.
static std::string case_name(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Key, Cases, testing::ValuesIn(KEY_CASES), case_name);
INSTANTIATE_TEST_SUITE_P(Mouse, Cases, testing::ValuesIn(MOUSE_CASES), case_name);
INSTANTIATE_TEST_SUITE_P(Cursor, Cases, testing::ValuesIn(CURSOR_CASES), case_name);
