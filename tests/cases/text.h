// Typing text with mimicor_text.h on the US layout for US English: the key each character
// is typed with, the texts refused whole and the texts typed, as the kevent calls they
// make. The native text test plays the rows against its fake windows.h's US layout, the
// Wine one against the real layout; a failing row names itself.
#pragma once

#include <windows.h>  // the fake one in the native tests

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "include/mimicor_text.h"

// A kevent call, as record_kevent keeps it.
struct KeyCall {
    int32_t first, scan, second, mode;
    bool operator==(const KeyCall&) const = default;
};

// The calls record_kevent has kept.
inline std::vector<KeyCall> key_calls;

// Stands in for _kevent@16: keeps the call and sends nothing.
inline MimicorInt32 MIMICOR_CALL record_kevent(MimicorInt32 first, MimicorInt32 scan, MimicorInt32 second,
                                               MimicorInt32 mode)
{
    key_calls.push_back({first, scan, second, mode});
    return MIMICOR_OK;
}
static_assert(std::is_same_v<decltype(&record_kevent), MimicorKeventFn>, "record_kevent is a kevent");

// The call that presses key alone.
constexpr KeyCall one(int32_t key)
{
    return {key, 0, 0, MIMICOR_ONE_KEY};
}

// The call that presses Shift and key together.
constexpr KeyCall shifted(int32_t key)
{
    return {VK_SHIFT, 0, key, MIMICOR_TWO_KEYS};
}

struct KeyCase {
    char character;
    KeyCall call;
};

// What the US layout types each character with. The main keys of '-', '.', '/' and '+' are
// 186 and up, so their keypad keys type them; '*' is Shift+8 on the main keyboard, which wins.
const KeyCase US_KEYS[] = {
    {'a', one('A')},          {'z', one('Z')},           {'A', shifted('A')},        {'Z', shifted('Z')},
    {'0', one('0')},          {'9', one('9')},           {' ', one(VK_SPACE)},       {'!', shifted('1')},
    {'@', shifted('2')},      {'#', shifted('3')},       {'$', shifted('4')},        {'%', shifted('5')},
    {'^', shifted('6')},      {'&', shifted('7')},       {'*', shifted('8')},        {'\n', one(VK_RETURN)},
    {'\t', one(VK_TAB)},      {'\r', one(VK_RETURN)},    {'\b', one(VK_BACK)},       {'\x1b', one(VK_ESCAPE)},
    {'-', one(VK_SUBTRACT)},  {'.', one(VK_DECIMAL)},    {'/', one(VK_DIVIDE)},      {'+', one(VK_ADD)},
};

struct UntypableCase {
    const char* name;
    const char* text;
    int32_t index;  // of the first untypable character, or -1
};

const UntypableCase US_UNTYPABLE[] = {
    {"empty", "", -1},
    {"null, as empty", nullptr, -1},
    {"letters and a space", "Hello World", -1},
    {"line break and tab", "one\n\ttwo", -1},
    {"comma, key code 188 and no keypad key", "a,b", 1},
    {"slash, on the keypad", "path/to", -1},
    {"equals, key code 187 and no keypad key", "1+1=2", 3},
    {"underscore, Shift with key code 189 and no keypad key", "snake_case", 5},
    {"Shift with a key code above 123", "\"quoted\"", 0},
    {"Ctrl+A, a key code in range", "ok\x01", 2},
    {"Ctrl+Z", "\x1a", 0},
    {"no key at all", "x\x7f", 1},
    {"outside ASCII", "caf\xe9", 3},
    {"the first of several", "typable, then not.", 7},
};

struct TypedCase {
    const char* text;
    std::vector<KeyCall> calls;  // none when the text is untypable
};

// Dates, decimals, paths and sums: the keypad's keys among the main keyboard's.
const TypedCase US_TYPED[] = {
    {"2026-12-23",
     {one('2'), one('0'), one('2'), one('6'), one(VK_SUBTRACT), one('1'), one('2'), one(VK_SUBTRACT), one('2'),
      one('3')}},
    {"3.5", {one('3'), one(VK_DECIMAL), one('5')}},
    {"3,5", {}},
    {"a/b", {one('A'), one(VK_DIVIDE), one('B')}},
    {"+", {one(VK_ADD)}},
    {"*", {shifted('8')}},
    {"1+2*3-4/5.0",
     {one('1'), one(VK_ADD), one('2'), shifted('8'), one('3'), one(VK_SUBTRACT), one('4'), one(VK_DIVIDE), one('5'),
      one(VK_DECIMAL), one('0')}},
};

// Writes one call as text.
inline void describe(const KeyCall& call, char* text, size_t size)
{
    snprintf(text, size, "kevent(%ld, %ld, %ld, %ld)", static_cast<long>(call.first), static_cast<long>(call.scan),
             static_cast<long>(call.second), static_cast<long>(call.mode));
}

// Types text through record_kevent and compares the count typed and the calls with calls,
// one a character or none at all. On a mismatch writes why, prefixed with what, and returns false.
inline bool types_as(const char* what, const char* text, const std::vector<KeyCall>& calls, char* why, size_t size)
{
    key_calls.clear();
    const int32_t typed = mimicor_type_text(record_kevent, text);
    if (typed != static_cast<int32_t>(calls.size())) {
        snprintf(why, size, "%s: typed %ld characters, expected %u", what, static_cast<long>(typed),
                 static_cast<unsigned>(calls.size()));
        return false;
    }
    for (size_t i = 0; i < calls.size() || i < key_calls.size(); ++i) {
        if (i < calls.size() && i < key_calls.size() && key_calls[i] == calls[i])
            continue;
        char got[48] = "no call", want[48] = "no call";
        if (i < key_calls.size())
            describe(key_calls[i], got, sizeof got);
        if (i < calls.size())
            describe(calls[i], want, sizeof want);
        snprintf(why, size, "%s: call %u is %s, expected %s", what, static_cast<unsigned>(i + 1), got, want);
        return false;
    }
    return true;
}

// Types a row's character alone and compares the call with the row's. On a mismatch writes why and returns false.
inline bool types_key(const KeyCase& c, char* why, size_t size)
{
    const char alone[2] = {c.character, '\0'};
    char what[32];
    snprintf(what, sizeof what, "character 0x%02x", static_cast<unsigned char>(c.character));
    return types_as(what, alone, {c.call}, why, size);
}

// Types every character of US_KEYS in one text and compares the calls with the table's, in
// order. On a mismatch writes why and returns false.
inline bool types_all_keys(char* why, size_t size)
{
    std::string text;
    std::vector<KeyCall> calls;
    for (const KeyCase& c : US_KEYS) {
        text += c.character;
        calls.push_back(c.call);
    }
    return types_as("every character in one text", text.c_str(), calls, why, size);
}

// Types a row's text and compares the calls with the row's. On a mismatch writes why and returns false.
inline bool types_row(const TypedCase& c, char* why, size_t size)
{
    char what[64];
    snprintf(what, sizeof what, "\"%s\"", c.text);
    return types_as(what, c.text, c.calls, why, size);
}

// Checks that mimicor_text_untypable finds a row's first untypable character, and that
// mimicor_type_text then sends nothing, or else one call a character. On a mismatch
// writes why and returns false.
inline bool refuses_as(const UntypableCase& c, char* why, size_t size)
{
    const int32_t index = mimicor_text_untypable(c.text);
    if (index != c.index) {
        snprintf(why, size, "%s: untypable at %ld, expected %ld", c.name, static_cast<long>(index),
                 static_cast<long>(c.index));
        return false;
    }
    key_calls.clear();
    const int32_t typed = mimicor_type_text(record_kevent, c.text);
    const uint32_t expected = c.index != -1 || c.text == nullptr ? 0 : static_cast<uint32_t>(strlen(c.text));
    if (typed != static_cast<int32_t>(expected) || key_calls.size() != expected) {
        snprintf(why, size, "%s: typed %ld with %u kevent calls, expected %u", c.name, static_cast<long>(typed),
                 static_cast<unsigned>(key_calls.size()), static_cast<unsigned>(expected));
        return false;
    }
    return true;
}
