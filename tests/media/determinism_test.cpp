// The generator writes the same bytes on every run, so builds are reproducible.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "medianames.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> readAll(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(MediaGenerator, twoRunsWriteIdenticalFiles)
{
    TempFolder folder("zarvik-media");
    fs::path base = folder.path();
    for (const char* run : {"a", "b"}) {
        std::string cmd = std::string("\"") + MEDIAGEN_PATH + "\" \"" + (base / run).string() + "\" > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    auto a = readAll(base / "a"), b = readAll(base / "b");
    ASSERT_GT(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
    // It writes every listed file and nothing else: a file it adds would be neither a known
    // output of the build nor installed. The application icons are named by their sizes.
    std::set<std::string> listed, written;
    for (const std::string& file : generatedMediaFiles())
        listed.insert(mediaFileName(file));
    for (const auto& [name, bytes] : a)
        if (!std::regex_match(name, std::regex("icon[0-9]+\\.png")))
            written.insert(name);
    EXPECT_EQ(written, listed);
    // The build's own copy was written by the same generator.
    auto built = readAll("media");
    for (const auto& [name, bytes] : a)
        EXPECT_TRUE(built.count(name) && built[name] == bytes) << name << " is stale in the game folder";
}

}  // namespace
