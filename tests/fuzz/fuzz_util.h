#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The fuzzer's own temporary folder (under $TMPDIR, else /tmp), entered as the working
// directory, since the settings reader looks there, and removed when the fuzzer exits. Nothing
// is written into the source tree or the folder the fuzzer was started from.
inline const std::string& fuzzDir()
{
    // never destroyed, so the exit handler below can still read it
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zarvik-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()) || chdir(name.data()) != 0)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzDir(), ignored);
        });
        return new std::string(name.data());
    }();
    return *dir;
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}
