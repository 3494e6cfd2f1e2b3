// Saves part of the screen as a PNG file with the system's GDI+ (gdiplus.dll).
#include "demo/screenshot.h"

#include <stdint.h>

#include <gdiplus.h>

// GDI+'s built-in PNG encoder.
static const CLSID PNG_ENCODER = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// Copies the screen area into a new bitmap, which the caller deletes.
static HBITMAP copy_screen(const RECT& area)
{
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Writes the bitmap to path as a PNG file; false when GDI+ fails at any step.
static bool save_png(HBITMAP bitmap, const wchar_t* path)
{
    const Gdiplus::GdiplusStartupInput input;  // version 1, GDI+'s own background thread
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    Gdiplus::GpBitmap* image = nullptr;
    const bool saved = Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok &&
                       Gdiplus::DllExports::GdipSaveImageToFile(image, path, &PNG_ENCODER, nullptr) == Gdiplus::Ok;
    if (image != nullptr)
        Gdiplus::DllExports::GdipDisposeImage(image);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

// Saves the screen area to path as a PNG file.
bool save_screenshot(const RECT& area, const char* path)
{
    // GDI+ takes wide paths; the demo's are in the system code page.
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0)
        return false;
    HBITMAP bitmap = copy_screen(area);
    const bool saved = bitmap != nullptr && save_png(bitmap, wide);
    DeleteObject(bitmap);
    return saved;
}
