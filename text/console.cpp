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
    DWORD mode = 0;
    if (!GetConsoleMode(in, &mode)) {
        std::string bytes;
        char c;
        DWORD read = 0;
        while (ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            if (c != '\r')
                bytes += c;
        return valid_utf8(bytes);
    }
    std::wstring line;
    wchar_t c;
    DWORD read = 0;
    while (ReadConsoleW(in, &c, 1, &read, nullptr) && read == 1 && c != L'\n')
        if (c != L'\r')
            line += c;
    return utf8(line);
}

bool ask_yes(const std::string& question)
{
    print(question);
    const std::string answer = read_line();
    return answer == "y" || answer == "Y" || answer == "yes";
}

void wait_before_closing(bool alone)
{
    if (!alone)
        return;
    print("\nPress Enter to close this window.");
    read_line();
}
