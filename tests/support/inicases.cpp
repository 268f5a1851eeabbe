/*
 * Builds the tables of INI files the INI tests share. Each read case pairs the bytes of a file
 * with a section, a key and the value expected back. Each write case pairs the bytes before and
 * after one key in section "screen" is set. Both tables are function-local statics, built on the
 * first call and handed out by reference. The utf16 helper turns test text into marked UTF-16
 * bytes, so the same tables cover UTF-8, both UTF-16 byte orders and plain bytes.
 */
#include "inicases.h"

using namespace std::string_literals;  // "...\0..."s keeps its NUL bytes

// Writes each UTF-16 code unit as two bytes after the byte-order mark. A character outside the
// basic plane is already two units (a surrogate pair) in the u16string. A lone surrogate is
// written as a single unit like any other, so malformed files can be built too.
std::string utf16(const std::u16string& text, bool little)
{
    // FF FE marks little-endian and FE FF big-endian; a reader tells the order from these first
    // two bytes.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        // For unit 0x00E9, high is 0x00 and low is 0xE9, so the bytes come out E9 00 little-endian
        // and 00 E9 big-endian.
        char high = char(unit >> 8), low = char(unit & 0xFF);
        out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

// Several cases share one file and differ only in the section or key, e.g. the lone-CR file is
// read for both width and height. Between them, the cases pin down the quote rule: quotes come off
// only when the first and last characters are the same quote, and only one pair goes. The two long
// cases pin down the limit: a 300-character quoted value comes back cut to 255, and one of exactly
// 255 comes back whole.
const std::vector<IniReadCase>& iniReadCases()
{
    // A high surrogate with no low half after it. Together with the odd trailing byte, the case
    // expects the later [screen] section to read normally.
    static const std::u16string loneSurrogate(1, char16_t(0xD800));
    // Built once and kept for the whole run, so a reference from iniReadCases stays valid across
    // calls and tests.
    static const std::vector<IniReadCase> cases = {
        {"comments and blank lines", "; top\n\n[screen]\n; width=1\n\n  ;width=2\nwidth=800\n",
         "screen", "width", "800"},
        {"blanks around names, '=' and the header", "\t[ screen ]\t\n \t width \t=\t 800 \t\n",
         "screen", "width", "800"},
        {"letter case of section and key", "[SCREEN]\nWiDtH=800\n", "screen", "width", "800"},
        {"letter case of the value stays", "[screen]\ndriver=OpenGL\n", "screen", "driver",
         "OpenGL"},
        {"the first of two sections", "[screen]\nwidth=1\n[Screen]\nwidth=2\nheight=5\n", "screen",
         "width", "1"},
        {"a key only in the second section", "[screen]\nwidth=1\n[Screen]\nwidth=2\nheight=5\n",
         "screen", "height", "?"},
        {"the first of two keys", "[screen]\nwidth=1\nWIDTH=2\n", "screen", "width", "1"},
        {"a key before any section", "width=9\n[screen]\nheight=1\n", "screen", "width", "?"},
        {"an unterminated header ends nothing", "[screen]\n[other\nwidth=800\n", "screen", "width",
         "800"},
        {"an unterminated header opens nothing", "[screen\nwidth=800\n", "screen", "width", "?"},
        {"a header with a comment after it", "[screen] ; mine\nwidth=800\n", "screen", "width",
         "800"},
        {"a header with junk after it", "  [screen]junk]\nwidth=800\n", "screen", "width", "800"},
        {"a key line without '='", "[screen]\nwidth\nwidth=800\n", "screen", "width", "800"},
        {"an empty value", "[screen]\nwidth=\nwidth=800\n", "screen", "width", ""},
        {"'=' inside the value", "[screen]\ndriver==a=b\n", "screen", "driver", "=a=b"},
        {"no comments after a value", "[screen]\nwidth=800 ; wide\n", "screen", "width",
         "800 ; wide"},
        {"double quotes", "[screen]\ndriver=\"opengl\"\n", "screen", "driver", "opengl"},
        {"single quotes after trimming", "[screen]\ndriver = 'opengl' \t\n", "screen", "driver",
         "opengl"},
        {"blanks inside quotes stay", "[screen]\nwidth=\" 800 \"\n", "screen", "width", " 800 "},
        {"only one pair goes", "[screen]\ndriver=\"\"opengl\"\"\n", "screen", "driver",
         "\"opengl\""},
        {"quotes that do not pair", "[screen]\ndriver=\"opengl'\n", "screen", "driver",
         "\"opengl'"},
        {"a quote at one end only", "[screen]\ndriver=opengl\"\n", "screen", "driver", "opengl\""},
        {"a lone quote", "[screen]\ndriver=\"\n", "screen", "driver", "\""},
        {"a pair of quotes", "[screen]\ndriver=''\n", "screen", "driver", ""},
        {"quotes inside", "[screen]\ndriver=\"a\"b\"\n", "screen", "driver", "a\"b"},
        {"lone CR line ends", "[screen]\rwidth=800\rheight=600", "screen", "height", "600"},
        {"lone CR before the key", "[screen]\rwidth=800\rheight=600", "screen", "width", "800"},
        {"CR CR LF", "[screen]\r\r\nwidth=800\r\r\n", "screen", "width", "800"},
        {"a UTF-8 mark", "\xEF\xBB\xBF[screen]\nwidth=800\n", "screen", "width", "800"},
        {"a UTF-8 mark in the middle is text", "[screen]\n\xEF\xBB\xBFwidth=800\n", "screen",
         "width", "?"},
        {"UTF-16 little-endian", utf16(u"[screen]\r\nwidth=800\r\n"), "screen", "width", "800"},
        {"UTF-16 big-endian", utf16(u"[screen]\r\nwidth=800\r\n", false), "screen", "width",
         "800"},
        {"UTF-16 text becomes UTF-8", utf16(u"[screen]\r\ndriver=\u00f6pen\U0001F407\r\n"),
         "screen", "driver", "\xC3\xB6pen\xF0\x9F\x90\x87"},
        {"UTF-16 with a lone surrogate and an odd last byte",
         utf16(u"[x]\r\ny=" + loneSurrogate + u"\r\n[screen]\r\nwidth=800\r\n") + "\x41",
         "screen", "width", "800"},
        {"UTF-16 without its mark is bytes", utf16(u"[screen]\nwidth=800\n").substr(2), "screen",
         "width", "?"},
        {"a NUL ends the value", "[screen]\nwidth=800\0px\nheight=600\n"s, "screen", "width",
         "800"},
        {"the line after a NUL still counts", "[screen]\nwidth=800\0px\nheight=600\n"s, "screen",
         "height", "600"},
        {"blanks before a NUL go", "[screen]\ndriver=opengl \0junk\n"s, "screen", "driver",
         "opengl"},
        {"a quoted value cut by a NUL", "[screen]\ndriver=\"opengl\"\0\"\n"s, "screen", "driver",
         "opengl"},
        {"a NUL in the key name", "[screen]\nwid\0th=1\nwidth=800\n"s, "screen", "width", "800"},
        {"binary junk around the section",
         "\x01\xff\x80\x7f junk\n[\x02]\n[screen]\n\x7f=\x01\n\xfe\xff=\nwidth=800\n\x03\x04\n",
         "screen", "width", "800"},
        {"a quoted value over 255 characters",
         "[screen]\ndriver=\"" + std::string(300, 'b') + "\"\n", "screen", "driver",
         std::string(255, 'b')},
        {"a quoted value of 255 characters",
         "[screen]\ndriver='" + std::string(255, 'c') + "'\n", "screen", "driver",
         std::string(255, 'c')},
    };
    return cases;
}

// Each write case gives the whole file afterwards, so it fixes line endings, the encoding mark and
// where a new key goes, not just the value. For example, a missing key is added at the end of the
// screen section with that file's own line ending ("\r" in the lone-CR case). A missing section is
// appended with "\n" endings after the existing text. The big-endian file with no final line
// ending gains "\r\n" before the new key.
const std::vector<IniWriteCase>& iniWriteCases()
{
    // A low surrogate on its own, the other half from the read table's case. The rewrite must keep
    // it, and the odd last byte, exactly as they were.
    static const std::u16string loneSurrogate(1, char16_t(0xDC00));
    static const std::vector<IniWriteCase> cases = {
        {"a quoted value is replaced", "[screen]\nwidth=\"800\"\n", "width", "640",
         "[screen]\nwidth=640\n"},
        {"lone CR lines stay, new ones follow them", "[screen]\rwidth=800\r[x]\ry=1", "full", "0",
         "[screen]\rwidth=800\rfull=0\r[x]\ry=1\r"},
        {"the UTF-8 mark stays", "\xEF\xBB\xBF[screen]\r\nwidth=800\r\n", "width", "640",
         "\xEF\xBB\xBF[screen]\r\nwidth=640\r\n"},
        {"a section after the UTF-8 mark",
         "\xEF\xBB\xBF; mine\n", "full", "1", "\xEF\xBB\xBF; mine\n[screen]\nfull=1\n"},
        {"UTF-16 stays UTF-16, every other line unit for unit",
         utf16(u"; \u00e9t\u00e9 \U0001F407\r\n[x]\r\ny=" + loneSurrogate +
               u"\r\n[screen]\r\nwidth=800\r\n") + "\x41",
         "width", "640",
         utf16(u"; \u00e9t\u00e9 \U0001F407\r\n[x]\r\ny=" + loneSurrogate +
               u"\r\n[screen]\r\nwidth=640\r\n") + "\x41"},
        {"UTF-16 big-endian gains a key", utf16(u"[screen]\r\nwidth=800", false), "full", "1",
         utf16(u"[screen]\r\nwidth=800\r\nfull=1\r\n", false)},
        {"a line with a NUL is kept", "[screen]\nwidth=800\0px\nbits=16\n"s, "bits", "32",
         "[screen]\nwidth=800\0px\nbits=32\n"s},
    };
    return cases;
}
