// mimicor_text.h's choice of key, against a fake windows.h whose layout is a table: the main
// key when kevent can send it, else the keypad key that the layout says gives the character,
// else none. The tables hold what Windows's US and German layouts answer.
#include <gtest/gtest.h>

#include <windows.h>  // tests/unit/fake_windows

#include <initializer_list>
#include <vector>

#include "include/mimicor_text.h"

const FakeLayout* fake_layout;

struct ScanRow {
    char character;
    uint16_t scan;  // the key code, and the shift state in the high byte
};

struct CharacterRow {
    uint32_t key;
    char character;
};

// A layout whose digits and letters are the keys of the same name (Shift for a capital), with the other rows given.
static FakeLayout make_layout(uintptr_t handle, std::initializer_list<ScanRow> scans,
                              std::initializer_list<CharacterRow> characters)
{
    FakeLayout layout = {};
    layout.handle = reinterpret_cast<HKL>(handle);
    for (SHORT& scan : layout.scan)
        scan = -1;
    for (char c = '0'; c <= '9'; ++c)
        layout.scan[static_cast<unsigned char>(c)] = c;
    for (char c = 'A'; c <= 'Z'; ++c) {
        layout.scan[static_cast<unsigned char>(c)] = static_cast<SHORT>(0x100 | c);
        layout.scan[static_cast<unsigned char>(c - 'A' + 'a')] = c;
        layout.character[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
    }
    for (const ScanRow& row : scans)
        layout.scan[static_cast<unsigned char>(row.character)] = static_cast<SHORT>(row.scan);
    for (const CharacterRow& row : characters)
        layout.character[row.key] = static_cast<unsigned char>(row.character);
    return layout;
}

// The US layout for US English: the punctuation is on keys 186 and up, the keypad gives "* + - . /".
static const FakeLayout US = make_layout(
    0x04090409,
    {{'-', VK_OEM_MINUS}, {'_', 0x100 | VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {',', VK_OEM_COMMA}, {'/', VK_OEM_2},
     {'=', VK_OEM_PLUS}, {'+', 0x100 | VK_OEM_PLUS}, {'*', 0x100 | '8'}},
    {{VK_OEM_MINUS, '-'}, {VK_OEM_PERIOD, '.'}, {VK_OEM_COMMA, ','}, {VK_OEM_2, '/'}, {VK_OEM_PLUS, '='},
     {VK_MULTIPLY, '*'}, {VK_ADD, '+'}, {VK_SUBTRACT, '-'}, {VK_DECIMAL, '.'}, {VK_DIVIDE, '/'}});

// The German layout for German: '/' is Shift+7, '*' Shift and the '+' key, '@' AltGr+Q,
// and the keypad's decimal key gives ','.
static const FakeLayout GERMAN = make_layout(
    0x04070407,
    {{'-', VK_OEM_MINUS}, {'_', 0x100 | VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {',', VK_OEM_COMMA}, {'#', VK_OEM_2},
     {'+', VK_OEM_PLUS}, {'*', 0x100 | VK_OEM_PLUS}, {'/', 0x100 | '7'}, {'=', 0x100 | '0'}, {'@', 0x600 | 'Q'}},
    {{VK_OEM_MINUS, '-'}, {VK_OEM_PERIOD, '.'}, {VK_OEM_COMMA, ','}, {VK_OEM_2, '#'}, {VK_OEM_PLUS, '+'},
     {VK_MULTIPLY, '*'}, {VK_ADD, '+'}, {VK_SUBTRACT, '-'}, {VK_DECIMAL, ','}, {VK_DIVIDE, '/'}});

// A made-up layout whose '/' and '*' need AltGr and Ctrl on the main keyboard, and whose
// keypad gives only those two: its other keys give no character (0).
static const FakeLayout MADE_UP =
    make_layout(0x04090409, {{'/', 0x600 | '7'}, {'*', 0x200 | '8'}}, {{VK_MULTIPLY, '*'}, {VK_DIVIDE, '/'}});

struct KeyRow {
    const char* layout_name;
    const FakeLayout* layout;
    char character;
    int32_t key;  // mimicor_text_key's result
};

static const KeyRow KEY_ROWS[] = {
    {"US", &US, '-', VK_SUBTRACT},
    {"US", &US, '.', VK_DECIMAL},
    {"US", &US, '/', VK_DIVIDE},
    {"US", &US, '+', VK_ADD},
    {"US", &US, '*', 0x100 | '8'},  // the main key wins over VK_MULTIPLY
    {"US", &US, ',', -1},
    {"US", &US, '=', -1},
    {"US", &US, '_', -1},
    {"German", &GERMAN, '-', VK_SUBTRACT},
    {"German", &GERMAN, ',', VK_DECIMAL},
    {"German", &GERMAN, '.', -1},           // VK_DECIMAL gives ','
    {"German", &GERMAN, '/', 0x100 | '7'},  // the main key wins over VK_DIVIDE
    {"German", &GERMAN, '*', VK_MULTIPLY},
    {"German", &GERMAN, '+', VK_ADD},
    {"German", &GERMAN, '=', 0x100 | '0'},
    {"German", &GERMAN, '@', -1},  // the key is in range, but AltGr is not Shift
    {"German", &GERMAN, '#', -1},
    {"German", &GERMAN, '_', -1},
    {"German", &GERMAN, 'z', 'Z'},
    {"made-up", &MADE_UP, '/', VK_DIVIDE},
    {"made-up", &MADE_UP, '*', VK_MULTIPLY},
    {"made-up", &MADE_UP, '-', -1},
    {"made-up", &MADE_UP, '\0', -1},  // not a keypad key that gives no character
};

TEST(TextKey, TheMainKeyWhenItFitsElseTheKeypadKeyThatTheLayoutSaysGivesTheCharacter)
{
    for (const KeyRow& row : KEY_ROWS) {
        fake_layout = row.layout;
        EXPECT_EQ(mimicor_text_key(row.character), row.key)
            << row.layout_name << " layout, character 0x" << std::hex << static_cast<int>(row.character);
    }
}

// kevent calls made through a recording stand-in.
struct KeyCall {
    int32_t first, scan, second, mode;
    bool operator==(const KeyCall&) const = default;
};
static std::vector<KeyCall> key_calls;

// Stands in for _kevent@16: keeps the call.
static MimicorInt32 record_kevent(MimicorInt32 first, MimicorInt32 scan, MimicorInt32 second, MimicorInt32 mode)
{
    key_calls.push_back({first, scan, second, mode});
    return MIMICOR_OK;
}

// Shows a call in failure reports.
void PrintTo(const KeyCall& call, std::ostream* out)
{
    *out << "kevent(" << call.first << ", " << call.scan << ", " << call.second << ", " << call.mode << ")";
}

// The call that presses key alone.
static KeyCall one(int32_t key)
{
    return {key, 0, 0, MIMICOR_ONE_KEY};
}

// The call that presses Shift and key together.
static KeyCall shifted(int32_t key)
{
    return {VK_SHIFT, 0, key, MIMICOR_TWO_KEYS};
}

struct TypedRow {
    const char* layout_name;
    const FakeLayout* layout;
    const char* text;
    std::vector<KeyCall> calls;  // none when the text is untypable
};

static const TypedRow TYPED_ROWS[] = {
    {"US", &US, "2026-12-23",
     {one('2'), one('0'), one('2'), one('6'), one(VK_SUBTRACT), one('1'), one('2'), one(VK_SUBTRACT), one('2'),
      one('3')}},
    {"US", &US, "3.5", {one('3'), one(VK_DECIMAL), one('5')}},
    {"US", &US, "3,5", {}},
    {"German", &GERMAN, "2026-12-23",
     {one('2'), one('0'), one('2'), one('6'), one(VK_SUBTRACT), one('1'), one('2'), one(VK_SUBTRACT), one('2'),
      one('3')}},
    {"German", &GERMAN, "3,5", {one('3'), one(VK_DECIMAL), one('5')}},
    {"German", &GERMAN, "3.5", {}},
    {"German", &GERMAN, "a/b", {one('A'), shifted('7'), one('B')}},
    {"German", &GERMAN, "2*3+4", {one('2'), one(VK_MULTIPLY), one('3'), one(VK_ADD), one('4')}},
};

TEST(TypeText, SendsExactlyTheKeysOfTheLayoutOrNothing)
{
    for (const TypedRow& row : TYPED_ROWS) {
        fake_layout = row.layout;
        key_calls.clear();
        const int32_t typed = mimicor_type_text(record_kevent, row.text);
        EXPECT_EQ(typed, static_cast<int32_t>(row.calls.size())) << row.layout_name << " layout, \"" << row.text << "\"";
        EXPECT_EQ(key_calls, row.calls) << row.layout_name << " layout, \"" << row.text << "\"";
    }
}
