// UTF-8 validation by the rules of RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
#include "text/utf8.h"

#include <stdint.h>

// The length of the valid sequence at text[at], or 0 when the byte there starts none.
static size_t sequence_length(const std::string& text, size_t at)
{
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80)
        return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xbf;  // the range of the byte after the lead
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong form
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogate
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(text[at + i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

std::string valid_utf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequence_length(text, at);
        if (length == 0) {
            out += "\xef\xbf\xbd";
            at++;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}
