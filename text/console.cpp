// Console output and input.
#include "text/console.h"

#include "text/utf16.h"
#include "text/utf8.h"

void print(const std::string& text)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = utf16(text);
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = valid_utf8(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool owns_console()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

std::string read_line()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line;
    wchar_t c;
    DWORD read = 0;
    while (ReadConsoleW(in, &c, 1, &read, nullptr) && read == 1 && c != L'\n')
        if (c != L'\r')
            line += c;
    return utf8(line);
}
