// mimicor_text.h against a fake windows.h whose layout is a table: the choice of key (the
// main key when kevent can send it, else the keypad key that the layout says gives the
// character, else none), and the calls that type a text. The layouts hold what Windows's US
// and German layouts answer; the US rows are tests/cases/text.h's, which the Wine test plays too.
#include <gtest/gtest.h>

#include <windows.h>  // tests/unit/fake_windows

#include <initializer_list>

#include "include/mimicor_text.h"
#include "tests/cases/text.h"

const FakeLayout* fake_layout;

struct ScanRow {
    char character;
    uint16_t scan;  // the key code, and the shift state in the high byte
};

struct CharacterRow {
    uint32_t key;
    char character;
};

// A layout whose digits and letters are the keys of the same name (Shift for a capital, Ctrl
// for a control character), whose space, Backspace, Enter (Ctrl+Enter for '\n'), Tab and
// Escape are their keys, as in every Windows layout, with the other rows given.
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
        layout.scan[static_cast<unsigned char>(c - 'A' + 1)] = static_cast<SHORT>(0x200 | c);
        layout.character[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
    }
    for (char c : {' ', '\b', '\t', '\r', '\x1b'})
        layout.scan[static_cast<unsigned char>(c)] = c;
    layout.scan['\n'] = static_cast<SHORT>(0x200 | VK_RETURN);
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
     {'=', VK_OEM_PLUS}, {'+', 0x100 | VK_OEM_PLUS}, {'"', 0x100 | VK_OEM_7}, {'!', 0x100 | '1'}, {'@', 0x100 | '2'},
     {'#', 0x100 | '3'}, {'$', 0x100 | '4'}, {'%', 0x100 | '5'}, {'^', 0x100 | '6'}, {'&', 0x100 | '7'},
     {'*', 0x100 | '8'}},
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

// The US layout's rows are US_KEYS and US_UNTYPABLE.
static const KeyRow KEY_ROWS[] = {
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

// The shared US rows, each character alone and all in one text.
TEST(UsLayout, TypesEachCharacterWithItsKey)
{
    fake_layout = &US;
    char why[160] = "";
    for (const KeyCase& c : US_KEYS)
        EXPECT_TRUE(types_key(c, why, sizeof why)) << why;
    EXPECT_TRUE(types_all_keys(why, sizeof why)) << why;
}

// The shared US rows: refused whole at the first untypable character, or typed whole.
TEST(UsLayout, RefusesTextWholeAtItsFirstUntypableCharacter)
{
    fake_layout = &US;
    for (const UntypableCase& c : US_UNTYPABLE) {
        char why[160] = "";
        EXPECT_TRUE(refuses_as(c, why, sizeof why)) << why;
    }
}

// The German layout's texts; the US layout's are US_TYPED.
static const TypedCase GERMAN_TYPED[] = {
    {"2026-12-23",
     {one('2'), one('0'), one('2'), one('6'), one(VK_SUBTRACT), one('1'), one('2'), one(VK_SUBTRACT), one('2'),
      one('3')}},
    {"3,5", {one('3'), one(VK_DECIMAL), one('5')}},
    {"3.5", {}},
    {"a/b", {one('A'), shifted('7'), one('B')}},
    {"2*3+4", {one('2'), one(VK_MULTIPLY), one('3'), one(VK_ADD), one('4')}},
};

// Types each row with layout and compares the calls.
template <size_t N>
static void play_typed(const char* layout_name, const FakeLayout& layout, const TypedCase (&rows)[N])
{
    fake_layout = &layout;
    for (const TypedCase& row : rows) {
        char why[160] = "";
        EXPECT_TRUE(types_row(row, why, sizeof why)) << layout_name << " layout, " << why;
    }
}

TEST(TypeText, SendsExactlyTheKeysOfTheLayoutOrNothing)
{
    play_typed("US", US, US_TYPED);
    play_typed("German", GERMAN, GERMAN_TYPED);
}
