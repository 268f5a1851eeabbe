#pragma once
// The INI files the INI tests use, hand-made and damaged, with what Windows' private-profile
// functions make of them: the reader's cases (what GetPrivateProfileStringA gives) and the
// writer's (what the file holds after one WritePrivateProfileStringA). Other tests take the same
// files, so that every shape of file the INI module meets is tried there too.
#include <string>
#include <vector>

// Bytes of UTF-16 text with its mark, in either byte order.
std::string utf16(const std::u16string& text, bool little = true);

struct IniReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;  // "?" is the fallback
};
const std::vector<IniReadCase>& iniReadCases();

// Each in section "screen".
struct IniWriteCase {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
};
const std::vector<IniWriteCase>& iniWriteCases();
