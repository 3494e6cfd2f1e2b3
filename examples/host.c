/*
 * host.c: a small host of Mimicor.dll in C89. Loads the DLL by name, looks its exports up
 * through the typedefs of mimicor.h, and drives windows of its own with mimicor_text.h:
 * types a line into an edit box, holds a click on another window, drags a selection across
 * the typed text, and places the cursor relative to a window and at a point of the screen.
 * Then it says what arrived, and exits with 0 when all of it did.
 * Build (the 32-bit MinGW compiler, in the unpacked zip's folder):
 *     i686-w64-mingw32-gcc -std=c89 -Iinclude share/doc/mimicor/examples/host.c -o host.exe
 * and copy bin/Mimicor.dll beside host.exe.
 */
#include <stdio.h>
#include <string.h>

#include "mimicor_text.h"

/* The target's button messages. */
static int downs = 0, ups = 0;

/* Counts the target's left-button messages. */
static LRESULT CALLBACK target_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_LBUTTONDOWN)
        downs++;
    if (message == WM_LBUTTONUP)
        ups++;
    return DefWindowProcA(window, message, w, l);
}

/* Handles this thread's messages for a while, so that the input reaches its windows. */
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

/* Drags with the left button from one screen point to another, moving the cursor there
   in steps of 10 ms while the button is down. */
static void drag(MimicorMeventFn mevent, MimicorMsposFn mspos, POINT from, POINT to, int steps)
{
    POINT front = mimicor_foreground_corner();
    int step;
    mevent(MIMICOR_LEFT_PRESS, from.x - front.x, from.y - front.y, 0);
    for (step = 1; step <= steps; ++step) {
        Sleep(10);
        mspos(NULL, from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps, MIMICOR_ABSOLUTE);
    }
    Sleep(10); /* the last step arrives before the release, as the others did */
    front = mimicor_foreground_corner(); /* the press may have brought another window to the front */
    mevent(MIMICOR_LEFT_RELEASE, to.x - front.x, to.y - front.y, 0);
}

/* The screen point just inside the left edge of a character of an edit control. */
static POINT character_point(HWND edit, int index)
{
    LRESULT position = SendMessageA(edit, EM_POSFROMCHAR, (WPARAM)index, 0);
    POINT point;
    point.x = (short)LOWORD(position) + 1;
    point.y = (short)HIWORD(position) + 5;
    ClientToScreen(edit, &point);
    return point;
}

/* Places the cursor 20, 10 from a window through a window record, then at (400, 300) on
   the screen; returns whether it landed at both points. */
static int place_cursor(MimicorMsposFn mspos, HWND window)
{
    unsigned char record[MIMICOR_RECORD_HANDLE_OFFSET + 4]; /* only the handle at its end is read */
    RECT outer;
    POINT relative, absolute;
    memset(record, 0, sizeof record);
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &window, sizeof window);
    mspos(record, 20, 10, MIMICOR_RELATIVE); /* also activates the window */
    GetWindowRect(window, &outer);
    GetCursorPos(&relative);
    mspos(NULL, 400, 300, MIMICOR_ABSOLUTE);
    GetCursorPos(&absolute);
    printf("the cursor went to (%ld, %ld) from the window's corner (%ld, %ld), then to (%ld, %ld)\n", relative.x,
           relative.y, outer.left, outer.top, absolute.x, absolute.y);
    return relative.x == outer.left + 20 + MIMICOR_HOST_ORIGIN_X && relative.y == outer.top + 10 + MIMICOR_HOST_ORIGIN_Y &&
           absolute.x == 400 && absolute.y == 300;
}

int main(void)
{
    static const char text[] = "Typed by Mimicor at 20 keys a second";
    HINSTANCE instance = GetModuleHandleA(NULL);
    HMODULE dll = LoadLibraryA("Mimicor.dll");
    MimicorKeventFn kevent;
    MimicorMeventFn mevent;
    MimicorMsposFn mspos;
    WNDCLASSA target_class;
    HWND edit, target;
    char typed[64] = "";
    DWORD start = 0, end = 0;
    int typed_ok, held_ok, dragged_ok, placed_ok, refused_ok;

    if (dll == NULL) {
        printf("Mimicor.dll is not beside this program\n");
        return 1;
    }
    kevent = (MimicorKeventFn)GetProcAddress(dll, MIMICOR_KEVENT_NAME);
    mevent = (MimicorMeventFn)GetProcAddress(dll, MIMICOR_MEVENT_NAME);
    mspos = (MimicorMsposFn)GetProcAddress(dll, MIMICOR_MSPOS_NAME);
    if (kevent == NULL || mevent == NULL || mspos == NULL) {
        printf("this Mimicor.dll lacks an export\n");
        return 1;
    }

    memset(&target_class, 0, sizeof target_class);
    target_class.lpfnWndProc = target_procedure;
    target_class.hInstance = instance;
    target_class.lpszClassName = "MimicorTextTarget";
    RegisterClassA(&target_class);
    edit = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 500, 30, NULL, NULL, instance,
                           NULL);
    target = CreateWindowExA(0, "MimicorTextTarget", "target", WS_POPUP | WS_VISIBLE, 100, 200, 300, 200, NULL, NULL,
                             instance, NULL);
    pump(100);

    /* Typing: nothing at all is typed when the layout cannot type every character. */
    SetForegroundWindow(edit);
    SetFocus(edit);
    if (mimicor_text_untypable(text) == -1)
        mimicor_type_text(kevent, text);   /* returns the number of characters typed */
    pump(200);
    GetWindowTextA(edit, typed, sizeof typed);
    typed_ok = strcmp(typed, text) == 0;
    printf("typed \"%s\", the edit box reads \"%s\"\n", text, typed);

    /* A click held 40 ms at (150, 100) in the target: the offsets are from the window in front. */
    {
        POINT front = mimicor_foreground_corner();
        mimicor_click_held(mevent, MIMICOR_BUTTON_LEFT, 100 + 150 - front.x, 200 + 100 - front.y, 40);
    }
    pump(200);
    held_ok = downs == 1 && ups == 1;
    printf("the held click reached the target as %d down and %d up\n", downs, ups);

    /* A drag from the edit box's sixth character to its twelfth selects "by Mim". */
    drag(mevent, mspos, character_point(edit, 6), character_point(edit, 12), 10);
    pump(200);
    SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    dragged_ok = start == 6 && end == 12;
    printf("the drag selected characters %lu to %lu\n", (unsigned long)start, (unsigned long)end);

    placed_ok = place_cursor(mspos, target);

    /* An action past the header's range is refused and does nothing. */
    refused_ok = mevent(MIMICOR_LAST_ACTION + 1, 0, 0, 0) == MIMICOR_REFUSED;
    printf("action %d was %s\n", MIMICOR_LAST_ACTION + 1, refused_ok ? "refused" : "not refused");

    DestroyWindow(target);
    DestroyWindow(edit);
    FreeLibrary(dll);
    return typed_ok && held_ok && dragged_ok && placed_ok && refused_ok ? 0 : 1;
}
