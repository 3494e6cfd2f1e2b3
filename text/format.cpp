// printf into a std::string.
#include "text/format.h"

#include <stdarg.h>
#include <stdio.h>

std::string format(const char* pattern, ...)
{
    char text[1024];
    va_list args;
    va_start(args, pattern);
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}
