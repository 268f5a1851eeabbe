#include "ini.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "replacefile.h"

namespace {

const size_t maxValueLength = 255;  // Windows reads a value into 256 bytes
const char* const blanks = " \t\r\n\f\v";
const std::string utf8Mark = "\xEF\xBB\xBF";
const std::string utf16LittleMark = "\xFF\xFE";
const std::string utf16BigMark = "\xFE\xFF";
const uint32_t replacementCharacter = 0xFFFD;

std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads a regular file whole; false when it is missing, unreadable or not a regular file.
bool readFile(const std::string& path, std::string& content)
{
    if (path.empty())
        return false;
    // without O_NONBLOCK a FIFO of that name would block here until someone writes to it
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    content.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, size_t(n));
    }
    close(fd);
    return true;
}

// The file as text: its mark, the lines as UTF-8 and, for UTF-16, the odd byte at the end.
// Lone UTF-16 surrogates become their three-byte form, so every UTF-16 file comes back
// byte for byte.
struct Text {
    enum Encoding { bytes, utf16Little, utf16Big } encoding = bytes;
    std::string mark;
    std::string body;
    std::string oddByte;
};

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next character of UTF-8 (lone surrogates allowed); a byte that starts no valid
// sequence gives the replacement character.
uint32_t nextUtf8(const std::string& text, size_t& pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                  : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 1) {
        ++pos;
        return lead;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return replacementCharacter;
    }
    uint32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return replacementCharacter;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest[length] || c > 0x10FFFF) {
        ++pos;
        return replacementCharacter;
    }
    pos += length;
    return c;
}

Text decode(const std::string& content)
{
    Text text;
    if (startsWith(content, utf8Mark)) {
        text.mark = utf8Mark;
        text.body = content.substr(utf8Mark.size());
        return text;
    }
    const bool little = startsWith(content, utf16LittleMark);
    if (!little && !startsWith(content, utf16BigMark)) {
        text.body = content;
        return text;
    }
    text.encoding = little ? Text::utf16Little : Text::utf16Big;
    text.mark = content.substr(0, 2);
    const size_t end = content.size() - (content.size() % 2);
    text.oddByte = content.substr(end);
    auto unit = [&](size_t at) {
        const unsigned first = static_cast<unsigned char>(content[at]);
        const unsigned second = static_cast<unsigned char>(content[at + 1]);
        return uint32_t(little ? first | second << 8 : first << 8 | second);
    };
    for (size_t at = 2; at < end; at += 2) {
        uint32_t c = unit(at);
        if (c >= 0xD800 && c < 0xDC00 && at + 2 < end) {
            const uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        appendUtf8(text.body, c);
    }
    return text;
}

std::string encode(const Text& text)
{
    if (text.encoding == Text::bytes)
        return text.mark + text.body;
    std::string out = text.mark;
    auto put = [&](uint32_t unit) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        out += text.encoding == Text::utf16Little ? std::string{low, high} : std::string{high, low};
    };
    for (size_t pos = 0; pos < text.body.size();) {
        const uint32_t c = nextUtf8(text.body, pos);
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out + text.oddByte;
}

struct Line {
    std::string text;  // without the line ending
    std::string ending;
};

// Lines end at LF, CR LF or a lone CR.
std::vector<Line> splitLines(const std::string& content)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            line.text = content.substr(pos, end - pos);
            size_t endingLength = content.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.ending = content.substr(end, endingLength);
            pos = end + endingLength;
        }
        lines.push_back(line);
    }
    return lines;
}

// The section name of a header line "[name]" (anything after the first ']' is ignored),
// or false for other lines; a '[' without its ']' is no header.
bool sectionName(const std::string& line, std::string& name)
{
    std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// Splits "key = value"; false for lines without '=' and for comments.
bool keyValue(const std::string& line, std::string& key, std::string& value)
{
    std::string t = trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = t.substr(eq + 1);
    return true;
}

// What the caller gets of a value: up to a NUL, trimmed, without one pair of enclosing
// quotes, at most 255 characters.
std::string valueAsRead(std::string value)
{
    value = trim(value.substr(0, value.find('\0')));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value.substr(0, maxValueLength);
}

// The file's content after key=value is set in section, as one iniWrite of it leaves the file.
std::string withEntry(const std::string& content, const std::string& section,
                      const std::string& key, const std::string& value)
{
    Text text = decode(content);
    std::vector<Line> lines = splitLines(text.body);
    const std::string newline = (!lines.empty() && !lines[0].ending.empty()) ? lines[0].ending : "\n";
    const std::string entry = key + "=" + value;

    int sectionLine = -1;     // header of the first matching section
    int lastEntryLine = -1;   // last non-blank line inside it
    bool replaced = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name, k, v;
        if (sectionName(lines[i].text, name)) {
            if (sectionLine >= 0)
                break;
            if (sameName(name, section)) {
                sectionLine = int(i);
                lastEntryLine = int(i);
            }
        } else if (sectionLine >= 0) {
            if (keyValue(lines[i].text, k, v) && sameName(k, key)) {
                lines[i].text = entry;
                replaced = true;
                break;
            }
            if (!trim(lines[i].text).empty())
                lastEntryLine = int(i);
        }
    }
    if (!replaced) {
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = newline;  // the last line had no line break
        if (sectionLine < 0) {
            lines.push_back(Line{"[" + section + "]", newline});
            lines.push_back(Line{entry, newline});
        } else {
            lines.insert(lines.begin() + lastEntryLine + 1, Line{entry, newline});
        }
    }

    text.body.clear();
    for (const Line& line : lines)
        text.body += line.text + line.ending;
    return encode(text);
}

}  // namespace

std::string iniRead(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& fallback)
{
    std::string content;
    if (!readFile(path, content))
        return fallback;
    bool inSection = false;
    for (const Line& line : splitLines(decode(content).body)) {
        std::string name, k, v;
        if (sectionName(line.text, name)) {
            if (inSection)
                break;  // the first matching section wins
            inSection = sameName(name, section);
        } else if (inSection && keyValue(line.text, k, v) && sameName(k, key)) {
            return valueAsRead(v);
        }
    }
    return fallback;
}

bool iniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value)
{
    return iniWriteAll(path, section, {{key, value}});
}

bool iniWriteAll(const std::string& path, const std::string& section, const IniEntries& entries)
{
    if (path.empty())
        return false;
    std::string content;
    struct stat old;
    bool existed = stat(path.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return false;
    if (existed && !readFile(path, content))
        return false;  // unreadable: rewriting it would lose what it holds
    // each entry as its own write would leave the file, the next one starting from that
    for (const auto& entry : entries)
        content = withEntry(content, section, entry.first, entry.second);
    return replaceFile(path, content);
}
