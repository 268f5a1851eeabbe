/*
 * Tests how readSettings turns launcher.ini in the working directory into a Settings value, where
 * settingsPath points and the decimal text helpers. Each test runs in a new TempWorkingFolder, and
 * errors that would show a box go through setSettingsErrorHandler into shownBoxes, so a test can
 * count and read them. The table test writes each file, reads it back into a fresh Settings and
 * compares every field.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "settings.h"
#include "tempfolder.h"
#include "textconv.h"

namespace {

// A global, since the error handler is a plain function pointer and cannot capture.
std::vector<std::string> shownBoxes;
void recordBox(const std::string& text) { shownBoxes.push_back(text); }

// Runs each test in a fresh temporary working directory.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made in SetUp and held in an optional, so each test gets a fresh folder and TearDown can
        // drop it at a chosen moment.
        folder.emplace("zarvik-settings");
        dir = folder->path();
        shownBoxes.clear();
        setSettingsErrorHandler(recordBox);
    }
    void TearDown() override
    {
        // The handler is restored before the folder goes, so no later error lands in this test's
        // list.
        setSettingsErrorHandler(nullptr);
        folder.reset();
    }
    void writeIni(const std::string& text) { std::ofstream(dir + "/launcher.ini") << text; }

    std::optional<TempWorkingFolder> folder;
    std::string dir;
};

// With no file every field keeps its default and no error is reported.
TEST_F(SettingsTest, NoFileGivesDirect3dFullScreen1024x768x16)
{
    Settings s;
    readSettings(s);
    EXPECT_EQ(s.renderer, Renderer::direct3d8);
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.bits, 16);
    EXPECT_TRUE(s.full);
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(SettingsTest, ValuesAsTheLauncherOrAHandEditWritesThem)
{
    const Renderer d3d = Renderer::direct3d8, gl = Renderer::openGl, sw = Renderer::software;
    // Values follow the cases: driver text is compared exactly and anything unknown, even in
    // another case, gives software; numbers read like C's atoi, with 99999999999 clamped to
    // INT_MAX.
    struct Case {
        const char* file;
        Renderer renderer;
        int width, height, bits;
        bool full;
    } cases[] = {
        {"[screen]\ndriver=opengl\nwidth=800\nheight=600\nbits=32\nfull=0\n", gl, 800, 600, 32,
         false},
        {"[screen]\ndriver=direct3d8\n", d3d, 1024, 768, 16, true},
        {"[screen]\ndriver=software\n", sw, 1024, 768, 16, true},
        {"[screen]\ndriver=OpenGL\n", sw, 1024, 768, 16, true},     // case-sensitive value
        {"[screen]\ndriver=Direct3D8\n", sw, 1024, 768, 16, true},
        {"[screen]\ndriver=\n", sw, 1024, 768, 16, true},           // empty text
        {"[screen]\nwidth= 800\n", d3d, 800, 768, 16, true},         // blank before
        {"[screen]\nwidth=800px\n", d3d, 800, 768, 16, true},        // rest ignored
        {"[screen]\nwidth=-1\n", d3d, -1, 768, 16, true},
        {"[screen]\nwidth=abc\nheight=\n", d3d, 0, 0, 16, true},     // no number reads as 0
        {"[screen]\nwidth=99999999999\nheight=-99999999999\n", d3d, INT_MAX, INT_MIN, 16, true},
        {"[SCREEN]\nWIDTH=640\nFull=7\n", d3d, 640, 768, 16, true},  // names match in any case
        {"[screen]\nfull=-1\n", d3d, 1024, 768, 16, true},          // any number but 0 is full
        {"[screen]\nfull=\n", d3d, 1024, 768, 16, false},           // no number reads as 0
        {"[other]\nwidth=1\n[screen]\nheight=480\n", d3d, 1024, 480, 16, true},
        {"[screen]\nwidth=640\nwidth=320\n", d3d, 640, 768, 16, true},  // first key wins
        {"garbage\x01\x02\nno section at all\n", d3d, 1024, 768, 16, true},
    };
    for (const Case& c : cases) {
        writeIni(c.file);
        Settings s;
        readSettings(s);
        // Declared after readSettings, the trace still covers every check below it.
        SCOPED_TRACE(c.file);
        EXPECT_EQ(s.renderer, c.renderer);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.full, c.full);
    }
}

TEST_F(SettingsTest, PathIsInTheWorkingDirectory)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(settingsPath(), std::string(cwd) + "/launcher.ini");
}

TEST_F(SettingsTest, RemovedWorkingDirectoryShowsThePathErrorAndGivesDefaults)
{
    writeIni("[screen]\nwidth=640\n");
    // The file and then the working directory itself are removed, so the current directory no
    // longer has a path.
    std::remove((dir + "/launcher.ini").c_str());
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    // An empty path and one error message, the only notice of the failure.
    EXPECT_EQ(settingsPath(), "");
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], "Installation directory exceeds MAX_PATH.");

    Settings s;
    readSettings(s);  // one more box: the reader asks for the path itself
    EXPECT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.renderer, Renderer::direct3d8);
}

TEST(TextConversions, DecimalTextBothWays)
{
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(intToString(-5), "-5");
    // INT_MIN has no positive counterpart, so its text is the edge case for the sign.
    EXPECT_EQ(intToString(INT_MIN), "-2147483648");
    EXPECT_EQ(intToString(1234567), "1234567");  // no grouping
    // Leading blanks and a plus sign are accepted, and reading stops at the first non-digit.
    EXPECT_EQ(stringToInt("1024x"), 1024);
    EXPECT_EQ(stringToInt(" 768"), 768);
    EXPECT_EQ(stringToInt("+12"), 12);
    // The number is put in decimal between the prefix and the suffix.
    EXPECT_EQ(numberedName("media/la", 0, ".wav"), "media/la0.wav");
    EXPECT_EQ(numberedName("media/plat", 2, ".obj"), "media/plat2.obj");
}

}  // namespace
