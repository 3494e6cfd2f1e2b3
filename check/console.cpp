// Console output and input, and UTF-16 conversions.
#include "check/console.h"

#include "check/utf8.h"

std::string utf8(const std::wstring& text)
{
    // An empty text returns early because WideCharToMultiByte fails on a length of 0.
    if (text.empty())
        return "";
    // With no output buffer this call just measures. The length is passed explicitly, so no
    // terminator is counted or written and the string's size is exactly the text's.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return valid_utf8(out);
}

std::wstring utf16(const std::string& text)
{
    const std::string valid = valid_utf8(text);
    if (valid.empty())
        return L"";
    const int size = MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), &out[0], size);
    return out;
}

void print(const std::string& text)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0, written = 0;
    // GetConsoleMode succeeds for a console handle and fails for a file or pipe. A console gets
    // UTF-16 whatever its code page, and redirected output gets plain UTF-8 bytes.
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
    // Reads one UTF-16 unit at a time and converts after the loop, so both halves of a surrogate
    // pair are together by then.
    while (ReadConsoleW(in, &c, 1, &read, nullptr) && read == 1 && c != L'\n')
        if (c != L'\r')
            line += c;
    return utf8(line);
}
