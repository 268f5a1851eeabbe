#pragma once
#include <string>
#include <utility>
#include <vector>

// INI files with the rules of Windows' private-profile functions: section and key names
// match case-insensitively, the first matching section and the first matching key in it win,
// blanks around names and values are trimmed, lines starting with ';' are comments, a line
// ends at LF, CR LF or a lone CR. A value ends at a NUL byte, loses one pair of enclosing
// double or single quotes and counts up to 255 characters. A UTF-8 byte-order mark at the
// start is skipped; a file starting with a UTF-16 mark (either byte order) is read as UTF-16,
// its values returned as UTF-8.

// The value of key in section, or fallback when the file, section or key is missing or
// the file cannot be read.
std::string iniRead(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& fallback);

// Sets key=value in section, creating the file, section or key as needed; every other line
// stays byte for byte, and a UTF-16 file stays UTF-16 with its mark. The file is replaced
// through replaceFile (replacefile.h), so a failure part-way leaves the old file whole, a
// link keeps pointing at the new content and a read-only file is left alone. Returns false
// when the file could not be read whole or not be written.
bool iniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value);

// Sets several keys of one section, in this order, in one replacement of the file: the file
// that one iniWrite after another would leave, byte for byte, but never half of it, so a kill
// part-way leaves the old file or the new one. Fails as iniWrite does, with nothing written.
using IniEntries = std::vector<std::pair<std::string, std::string>>;
bool iniWriteAll(const std::string& path, const std::string& section, const IniEntries& entries);
