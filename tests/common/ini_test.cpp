/*
 * Tests the INI reader and writer on a launcher.ini inside a fresh temporary folder per test:
 * reading rules, the exact bytes a write leaves, a write that fails part-way, permissions met as a
 * player, symbolic links, leftovers of killed saves and file modes. The fixture's put and get
 * handle the file in binary so line endings compare exactly. Table-driven cases come from
 * iniReadCases and iniWriteCases; permission cases run the write through runAsPlayer after handing
 * files to the player with handToPlayer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <vector>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "asplayer.h"
#include "ini.h"
#include "inicases.h"
#include "tempfolder.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so folder must come before dir and dir before path.
    TempFolder folder{"zarvik-ini"};
    std::string dir = folder.path();
    std::string path = dir + "/launcher.ini";

    // The temporary stream is flushed and closed at the end of the statement, before any read.
    void put(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string get()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(IniTest, ReadMatchesNamesInAnyCaseAndTrims)
{
    // "[ SCREEN ]" with blanks and CR LF still matches "screen"; the later "[screen]" is a second
    // section that is never searched.
    put("; comment\n[Other]\nwidth=1\n[ SCREEN ]\r\n  Width =  800  \r\nbits=32\n[screen]\nfull=0\n");
    EXPECT_EQ(iniRead(path, "screen", "width", "x"), "800");
    EXPECT_EQ(iniRead(path, "screen", "BITS", "x"), "32");
    EXPECT_EQ(iniRead(path, "other", "width", "x"), "1");
    EXPECT_EQ(iniRead(path, "screen", "full", "1"), "1");  // only the first section counts
    EXPECT_EQ(iniRead(path, "screen", "driver", "direct3d8"), "direct3d8");
    EXPECT_EQ(iniRead(path, "nosuch", "width", "9"), "9");
    EXPECT_EQ(iniRead(dir + "/missing.ini", "screen", "width", "9"), "9");
    EXPECT_EQ(iniRead(dir, "screen", "width", "9"), "9");  // a directory reads as missing
    EXPECT_EQ(iniRead("", "screen", "width", "9"), "9");
}

TEST_F(IniTest, LongValuesCountUpTo255Characters)
{
    // A million characters in, the first 255 out.
    put("[screen]\ndriver=" + std::string(1000000, 'a') + "\n");
    EXPECT_EQ(iniRead(path, "screen", "driver", ""), std::string(255, 'a'));
}

TEST_F(IniTest, WriteCreatesFileSectionAndKeysInOrder)
{
    ASSERT_TRUE(iniWrite(path, "screen", "driver", "opengl"));
    ASSERT_TRUE(iniWrite(path, "screen", "width", "800"));
    ASSERT_TRUE(iniWrite(path, "screen", "full", "0"));
    // A new file gets LF endings, and new keys are appended under the section in the order they
    // were written.
    EXPECT_EQ(get(), "[screen]\ndriver=opengl\nwidth=800\nfull=0\n");
    ASSERT_TRUE(iniWrite(path, "screen", "width", "640"));
    EXPECT_EQ(get(), "[screen]\ndriver=opengl\nwidth=640\nfull=0\n");
}

TEST_F(IniTest, WriteLeavesEveryOtherLineByteForByte)
{
    const std::string before =
        "; my settings\r\n[audio]\r\nvolume = 7 \r\n\r\n[Screen]\r\nWIDTH = 1\r\nextra=keep me\r\n\r\n[end]\r\nx=y";
    put(before);
    ASSERT_TRUE(iniWrite(path, "screen", "width", "800"));
    ASSERT_TRUE(iniWrite(path, "screen", "driver", "software"));
    ASSERT_TRUE(iniWrite(path, "input", "mouse", "1"));
    // The new lines take the file's CR LF; "WIDTH = 1" becomes "width=800"; driver goes after the
    // section's last key, before its blank line; and the last line, which lacked an ending, gets
    // CR LF before the new [input] section.
    EXPECT_EQ(get(),
              "; my settings\r\n[audio]\r\nvolume = 7 \r\n\r\n[Screen]\r\nwidth=800\r\nextra=keep me\r\n"
              "driver=software\r\n\r\n[end]\r\nx=y\r\n[input]\r\nmouse=1\r\n");
}

TEST_F(IniTest, FullDiskPartWayKeepsTheOldFile)
{
    const std::string before = "[screen]\nwidth=800\n";
    put(before);
    // A file size limit makes the write of the new content fail part-way, as a full disk would.
    pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit returns an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 16 bytes cannot hold 200 characters of value, so the write fails part-way.
        struct rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool ok = iniWrite(path, "screen", "driver", std::string(200, 'x'));
        // Exit status 0 means the failure was reported; a write that claims success exits 1.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must report failure";
    EXPECT_EQ(get(), before);
    // and no temporary file is left behind
    int entries = 0;
    // ls -A prints one name per line, dot files included, so one line means only launcher.ini is
    // left.
    std::unique_ptr<FILE, int (*)(FILE*)> ls(popen(("ls -A '" + dir + "'").c_str(), "r"), pclose);
    char line[512];
    while (fgets(line, sizeof line, ls.get()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(IniTest, WriteRefusesADirectoryOfThatName)
{
    mkdir(path.c_str(), 0755);
    EXPECT_FALSE(iniWrite(path, "screen", "width", "640"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Hand-made and damaged files, and what Windows' GetPrivateProfileStringA gives for them.
TEST_F(IniTest, ReaderTable)
{
    // SCOPED_TRACE puts the case's name on any failure; the "?" fallback shows where a case
    // expected no value.
    for (const IniReadCase& c : iniReadCases()) {
        SCOPED_TRACE(c.name);
        put(c.file);
        EXPECT_EQ(iniRead(path, c.section, c.key, "?"), c.expected);
    }
}

// Writes that meet the reader's rules: what the file holds afterwards.
TEST_F(IniTest, WriterTable)
{
    for (const IniWriteCase& c : iniWriteCases()) {
        SCOPED_TRACE(c.name);
        put(c.before);
        ASSERT_TRUE(iniWrite(path, "screen", c.key, c.value));
        EXPECT_EQ(get(), c.after);
        // Reading back checks that the written line follows the reader's own rules.
        EXPECT_EQ(iniRead(path, "screen", c.key, "?"), c.value);
    }
}

std::string contentOf(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isLink(const std::string& file)
{
    struct stat info;
    return lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

ino_t inodeOf(const std::string& file)
{
    struct stat info;
    // 0 when the file cannot be stat'ed.
    return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Where the file may or may not be written, tried as a player (not root).
TEST_F(IniTest, WriteAsAPlayer)
{
    const std::string before = "[screen]\nwidth=800\n";
    const std::string after = "[screen]\nwidth=640\n";
    // The inner lambda returns 0 for a successful write and 1 for a failed one; write() gives that
    // number back from the player's run.
    auto write = [&] { return runAsPlayer([&] { return iniWrite(path, "screen", "width", "640") ? 0 : 1; }).result; };
    // Ownership goes to the player before the modes are set, so the modes are what the player
    // meets.
    auto prepare = [&](mode_t fileMode, mode_t dirMode) {
        put(before);
        handToPlayer(dir);
        handToPlayer(path);
        chmod(path.c_str(), fileMode);
        chmod(dir.c_str(), dirMode);
    };

    {
        SCOPED_TRACE("a read-only file is left alone and the write fails");
        prepare(0444, 0755);
        ino_t inode = inodeOf(path);
        EXPECT_EQ(write(), 1);
        EXPECT_EQ(get(), before);
        // An unchanged inode shows the file was not replaced either.
        EXPECT_EQ(inodeOf(path), inode);
    }
    {
        SCOPED_TRACE("a folder without write permission: the file is written in place");
        prepare(0644, 0555);
        ino_t inode = inodeOf(path);
        EXPECT_EQ(write(), 0);
        // The folder is given write permission back before the next case prepares its files.
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(get(), after);
        // The same inode proves the file was written in place, not replaced.
        EXPECT_EQ(inodeOf(path), inode);
    }
    {
        SCOPED_TRACE("in place, a shorter file is cut to its new size");
        prepare(0644, 0555);
        chmod(dir.c_str(), 0755);
        put("[screen]\nwidth=800\n; a long comment that the new file does not need any more\n");
        chmod(dir.c_str(), 0555);
        EXPECT_EQ(runAsPlayer([&] {
                      return iniWrite(path, "screen", "width", "1") ? 0 : 1;
                  }).result, 0);
        chmod(dir.c_str(), 0755);
        // The new content is two bytes shorter ("800" becomes "1"), so without the cut to size the
        // comment's last two bytes would be left behind.
        EXPECT_EQ(get(), "[screen]\nwidth=1\n; a long comment that the new file does not need any more\n");
    }
    {
        SCOPED_TRACE("a folder without write permission and no file: nothing can be made");
        prepare(0644, 0755);
        std::remove(path.c_str());
        chmod(dir.c_str(), 0555);
        // Neither a temporary file nor a write in place is possible, so the write fails and no
        // file appears.
        EXPECT_EQ(write(), 1);
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(access(path.c_str(), F_OK), -1);
    }
}

TEST_F(IniTest, WriteThroughALink)
{
    const std::string real = dir + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    {
        SCOPED_TRACE("a relative link: the file it names gets the content, the link stays");
        std::ofstream(real + "/settings.ini", std::ios::binary) << "[screen]\nwidth=800\n";
        // A relative target is resolved against the link's folder, so this names
        // dir/real/settings.ini.
        ASSERT_EQ(symlink("real/settings.ini", path.c_str()), 0);
        ASSERT_TRUE(iniWrite(path, "screen", "width", "640"));
        EXPECT_TRUE(isLink(path));
        EXPECT_EQ(contentOf(real + "/settings.ini"), "[screen]\nwidth=640\n");
        EXPECT_EQ(iniRead(path, "screen", "width", "?"), "640");
        std::remove(path.c_str());
    }
    {
        SCOPED_TRACE("a link to a link to a file not there yet: the file is made");
        ASSERT_EQ(symlink((real + "/new.ini").c_str(), (real + "/second").c_str()), 0);
        // path leads to real/second, which names the absolute real/new.ini that does not exist
        // yet; following stops there and that entry is created.
        ASSERT_EQ(symlink("real/second", path.c_str()), 0);
        ASSERT_TRUE(iniWrite(path, "screen", "full", "0"));
        EXPECT_TRUE(isLink(path));
        EXPECT_TRUE(isLink(real + "/second"));
        EXPECT_EQ(contentOf(real + "/new.ini"), "[screen]\nfull=0\n");
        std::remove(path.c_str());
    }
    {
        SCOPED_TRACE("a link to a read-only file, as a player: both stay");
        std::ofstream(real + "/locked.ini", std::ios::binary) << "[screen]\nwidth=800\n";
        chmod((real + "/locked.ini").c_str(), 0444);
        ASSERT_EQ(symlink("real/locked.ini", path.c_str()), 0);
        handToPlayer(dir);
        handToPlayer(real);
        handToPlayer(real + "/locked.ini");
        // The read-only target is refused even when reached through a link.
        EXPECT_EQ(runAsPlayer([&] { return iniWrite(path, "screen", "width", "640") ? 0 : 1; }).result, 1);
        EXPECT_TRUE(isLink(path));
        EXPECT_EQ(contentOf(real + "/locked.ini"), "[screen]\nwidth=800\n");
        std::remove(path.c_str());
    }
    {
        SCOPED_TRACE("a loop of links is refused");
        // A link to itself never ends, so following gives up after its hop limit.
        ASSERT_EQ(symlink("launcher.ini", path.c_str()), 0);
        EXPECT_FALSE(iniWrite(path, "screen", "width", "640"));
        EXPECT_TRUE(isLink(path));
    }
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // ls lists names sorted, one per line; pop_back drops each line's newline.
    std::unique_ptr<FILE, int (*)(FILE*)> ls(popen(("ls -A '" + folder + "'").c_str(), "r"), pclose);
    char line[512];
    while (fgets(line, sizeof line, ls.get())) {
        names.push_back(line);
        names.back().pop_back();
    }
    return names;
}

TEST_F(IniTest, LeftoversOfAKilledSaveGoAtTheNextSave)
{
    put("[screen]\nwidth=800\n");
    // Removed: the two names with exactly six letters or digits after ".tmp" and the digits-only
    // ".4711.tmp" form; kept: a bare ".tmp", ".bak", a seven-character suffix, another file's
    // temporary, and the locked one.
    for (const char* name : {"launcher.ini.tmpAb3xY9", "launcher.ini.tmpZZZZZZ", "launcher.ini.4711.tmp",
                             "launcher.ini.tmp", "launcher.ini.bak", "launcher.ini.tmpAb3xY9z",
                             "launcher.ini.tmpBusy00", "other.ini.tmpAb3xY9"})
        std::ofstream(dir + "/" + name) << "half a file";
    // a save still going on in another process holds a lock on its own
    int busy = open((dir + "/launcher.ini.tmpBusy00").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(iniWrite(path, "screen", "width", "640"));
    close(busy);
    EXPECT_EQ(namesIn(dir),
              (std::vector<std::string>{"launcher.ini", "launcher.ini.bak", "launcher.ini.tmp",
                                        "launcher.ini.tmpAb3xY9z", "launcher.ini.tmpBusy00",
                                        "other.ini.tmpAb3xY9"}));
    EXPECT_EQ(get(), "[screen]\nwidth=640\n");
}

TEST_F(IniTest, NewFileFollowsTheUmaskAndReplacementKeepsTheMode)
{
    // umask 027 on a file created with 0666 gives 0640.
    mode_t old = umask(027);
    ASSERT_TRUE(iniWrite(path, "screen", "width", "640"));
    umask(old);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A replacement copies the old file's mode onto the new file, so 0604 survives the umask.
    chmod(path.c_str(), 0604);
    ASSERT_TRUE(iniWrite(path, "screen", "width", "800"));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

}  // namespace
