/*
 * A host linked with Mimicor::Mimicor: types a sentence into an edit box of its own
 * with mimicor_type_text and the linked kevent, reads it back and compares.
 */
#include <stdio.h>
#include <string.h>

#include "mimicor_text.h"

/* Capitals, digits, shifted digits, Enter and Tab: all of it typable on a US layout. */
static const char SENTENCE[] = "Mimicor typed THIS at 50 ms a key & 100% of it arrived! #1 @ $0 ^ *\n\tsecond line";

/* Handles this thread's messages for a while, so the typed keys reach the edit box. */
static void pump(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
}

/* What an edit box holds after text is typed into it: each line break is "\r\n". */
static void as_edited(const char* text, char* out)
{
    for (; *text != '\0'; ++text) {
        if (*text == '\n')
            *out++ = '\r';
        *out++ = *text;
    }
    *out = '\0';
}

int main(void)
{
    char expected[2 * sizeof SENTENCE];
    char text[2 * sizeof SENTENCE];
    MimicorInt32 typed;
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 100, 100, 700, 120,
                                NULL, NULL, GetModuleHandleA(NULL), NULL);
    SetForegroundWindow(edit);
    SetFocus(edit);
    pump(200);

    typed = mimicor_type_text(kevent, SENTENCE);
    pump(300);
    GetWindowTextA(edit, text, sizeof text);
    as_edited(SENTENCE, expected);
    printf("typed %ld of %lu characters\nread back: \"%s\"\n", (long)typed, (unsigned long)strlen(SENTENCE), text);
    DestroyWindow(edit);
    return typed == (MimicorInt32)strlen(SENTENCE) && strcmp(text, expected) == 0 ? 0 : 1;
}
