/*
 * Prints each log line through vprintf and flushes it at once; oneLine masks control bytes.
 */
#include "logline.h"

#include <cstdarg>
#include <cstdio>

void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

std::string oneLine(const char* text)
{
    std::string result = text ? text : "";
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return result;
}
