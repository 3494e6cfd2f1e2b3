// The system's UTF-16 as UTF-8 and back, through the system's own conversions.
#include <windows.h>

#include "text/utf16.h"
#include "text/utf8.h"

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return "";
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
