/*
 * A small host: loads Mimicor.dll by name, looks the exports up through the
 * typedefs of mimicor.h, and drives a window of its own. It clicks into an
 * edit box, types "Hello", places the cursor, and prints what arrived.
 * Build (the 32-bit MinGW compiler, in the unpacked zip's folder):
 *     i686-w64-mingw32-gcc -std=c89 -Iinclude share/doc/mimicor/examples/host.c -o host.exe
 * and copy bin/Mimicor.dll beside host.exe.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "mimicor.h"

static MimicorKeventFn kevent_fn;
static MimicorMeventFn mevent_fn;
static MimicorMsposFn mspos_fn;

/* Looks up the three exports; returns 0 when the DLL or a name is missing. */
static int load_mimicor(void)
{
    HMODULE dll = LoadLibraryA("Mimicor.dll");
    if (dll == NULL)
        return 0;
    kevent_fn = (MimicorKeventFn)(void*)GetProcAddress(dll, MIMICOR_KEVENT_NAME);
    mevent_fn = (MimicorMeventFn)(void*)GetProcAddress(dll, MIMICOR_MEVENT_NAME);
    mspos_fn = (MimicorMsposFn)(void*)GetProcAddress(dll, MIMICOR_MSPOS_NAME);
    return kevent_fn != NULL && mevent_fn != NULL && mspos_fn != NULL;
}

/* Handles this thread's messages for a while, so typed keys reach the edit box. */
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

/* Types letters: a capital is Shift and the letter together. */
static void type_word(const char* word)
{
    for (; *word != '\0'; ++word) {
        if (*word >= 'A' && *word <= 'Z')
            kevent_fn(VK_SHIFT, 0, *word, MIMICOR_TWO_KEYS);
        else
            kevent_fn(*word - 'a' + 'A', 0, 0, MIMICOR_ONE_KEY);
    }
}

int main(void)
{
    HWND window, edit;
    unsigned char record[64]; /* the host's own window record; only the handle matters */
    char text[64];
    POINT cursor, absolute;
    RECT outer;
    int placed, refused;

    if (!load_mimicor()) {
        printf("Mimicor.dll or one of its exports is missing\n");
        return 1;
    }
    window = CreateWindowExA(0, "STATIC", "Mimicor host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 200,
                             NULL, NULL, GetModuleHandleA(NULL), NULL);
    edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 30, window, NULL,
                           GetModuleHandleA(NULL), NULL);
    SetForegroundWindow(window);
    pump(200);

    /* Click into the edit box: offsets are from the window's outer top-left corner. */
    GetWindowRect(window, &outer);
    mevent_fn(MIMICOR_LEFT_CLICK, 60, 50, 0);
    pump(100);

    type_word("Hello");
    pump(200);

    /* Place the cursor 20, 10 from the window, then at an absolute point. */
    memset(record, 0, sizeof record);
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &window, sizeof window);
    placed = mspos_fn(record, 20, 10, MIMICOR_RELATIVE) == MIMICOR_OK;
    GetCursorPos(&cursor);
    printf("cursor relative to the window: (%ld, %ld), window corner (%ld, %ld)\n", cursor.x, cursor.y, outer.left,
           outer.top);
    placed = placed && cursor.x == outer.left + 20 + MIMICOR_HOST_ORIGIN_X && cursor.y == outer.top + 10 + MIMICOR_HOST_ORIGIN_Y;
    placed = placed && mspos_fn(NULL, 400, 300, MIMICOR_ABSOLUTE) == MIMICOR_OK;
    GetCursorPos(&absolute);
    printf("cursor placed absolutely: (%ld, %ld)\n", absolute.x, absolute.y);
    placed = placed && absolute.x == 400 && absolute.y == 300;

    /* An action outside the header's range is refused and does nothing. */
    refused = mevent_fn(MIMICOR_LAST_ACTION + 1, 0, 0, 0) == MIMICOR_REFUSED;
    printf("action %d: %s\n", MIMICOR_LAST_ACTION + 1, refused ? "refused" : "not refused");

    GetWindowTextA(edit, text, sizeof text);
    printf("typed: Hello\nread back: %s\n", text);
    DestroyWindow(window);
    return strcmp(text, "Hello") == 0 && placed && refused ? 0 : 1;
}
