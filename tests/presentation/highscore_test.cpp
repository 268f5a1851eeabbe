// score.dat written where it may or may not be written, tried as a player (not root).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asplayer.h"
#include "highscore.h"
#include "tempfolder.h"

namespace {

const char* const warning = "Warning: error saving high score.\n";
const std::string stored("\x07\x00\x00\x00", 4);
const std::string record("\x09\x00\x00\x00", 4);

class HighScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace("zarvik-highscore");
        dir = folder->path();
    }
    void TearDown() override
    {
        // the cases take rights away, some from a player's files
        ASSERT_EQ(std::system(("chmod -R u+rwx '" + dir + "'").c_str()), 0);
        folder.reset();
    }
    void put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string contentOf(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> names()
    {
        std::set<std::string> found;
        std::unique_ptr<FILE, int (*)(FILE*)> ls(popen(("ls -A '" + dir + "'").c_str(), "r"), pclose);
        char line[512];
        while (fgets(line, sizeof line, ls.get())) {
            std::string name(line);
            name.pop_back();
            found.insert(name);
        }
        return found;
    }
    // Everything in the folder, and the folder, becomes the player's.
    void handOver(const std::set<std::string>& entries)
    {
        handToPlayer(dir);
        for (const std::string& name : entries)
            handToPlayer(dir + "/" + name);
    }
    // writeHighScore(9) as the player; returns what it printed.
    std::string saveRecord()
    {
        PlayerRun run = runAsPlayer([] {
            writeHighScore(9);
            return 0;
        });
        EXPECT_EQ(run.result, 0);
        return run.output;
    }
    static ino_t inodeOf(const std::string& name)
    {
        struct stat info;
        return stat(name.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    static bool isLink(const std::string& name)
    {
        struct stat info;
        return lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    std::optional<TempWorkingFolder> folder;
    std::string dir;
};

TEST_F(HighScoreFileTest, ReadOnlyFileIsLeftAloneWithTheWarning)
{
    put("score.dat", stored);
    handOver({"score.dat"});
    chmod("score.dat", 0444);
    ino_t inode = inodeOf("score.dat");
    EXPECT_EQ(saveRecord(), warning);
    EXPECT_EQ(contentOf("score.dat"), stored);
    EXPECT_EQ(inodeOf("score.dat"), inode);
    EXPECT_EQ(names(), (std::set<std::string>{"score.dat"}));
}

TEST_F(HighScoreFileTest, ReadOnlyFolderKeepsTheRecordInPlace)
{
    put("score.dat", stored);
    handOver({"score.dat"});
    chmod(dir.c_str(), 0555);
    ino_t inode = inodeOf("score.dat");
    EXPECT_EQ(saveRecord(), "");
    EXPECT_EQ(contentOf("score.dat"), record);
    EXPECT_EQ(inodeOf("score.dat"), inode) << "written in place";
    EXPECT_EQ(readHighScore(), 9);
}

TEST_F(HighScoreFileTest, ReadOnlyFolderWithoutAFileGivesTheWarning)
{
    handOver({});
    chmod(dir.c_str(), 0555);
    EXPECT_EQ(saveRecord(), warning);
    EXPECT_EQ(names(), std::set<std::string>{});
}

TEST_F(HighScoreFileTest, ALinkKeepsPointingAtTheRecord)
{
    ASSERT_EQ(mkdir("keep", 0755), 0);
    put("keep/best.dat", stored);
    ASSERT_EQ(symlink("keep/best.dat", "score.dat"), 0);
    handOver({"keep", "keep/best.dat", "score.dat"});
    EXPECT_EQ(saveRecord(), "");
    EXPECT_TRUE(isLink("score.dat"));
    EXPECT_EQ(contentOf("keep/best.dat"), record);
    EXPECT_EQ(names(), (std::set<std::string>{"keep", "score.dat"}));

    // a link to a file not there yet: the file is made where it points
    ASSERT_EQ(std::remove("score.dat"), 0);
    ASSERT_EQ(symlink("keep/new.dat", "score.dat"), 0);
    handOver({"score.dat"});
    EXPECT_EQ(saveRecord(), "");
    EXPECT_TRUE(isLink("score.dat"));
    EXPECT_EQ(contentOf("keep/new.dat"), record);

    // a link to a read-only file: neither changes
    ASSERT_EQ(chmod("keep/best.dat", 0444), 0);
    ASSERT_EQ(std::remove("score.dat"), 0);
    ASSERT_EQ(symlink("keep/best.dat", "score.dat"), 0);
    handOver({"score.dat"});
    put("keep/best.dat", stored);  // as root, despite the mode
    EXPECT_EQ(saveRecord(), warning);
    EXPECT_TRUE(isLink("score.dat"));
    EXPECT_EQ(contentOf("keep/best.dat"), stored);
}

TEST_F(HighScoreFileTest, LinkToADeviceIsNeverReplaced)
{
    ASSERT_EQ(symlink("/dev/null", "score.dat"), 0);
    handOver({"score.dat"});
    EXPECT_EQ(saveRecord(), warning);  // as a player: a fault must not reach the real /dev
    EXPECT_TRUE(isLink("score.dat"));
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(HighScoreFileTest, LeftoversOfAKilledSaveGoAtTheNextSave)
{
    put("score.dat", stored);
    // what a save killed before its rename leaves, in the old naming and the new one
    put("score.dat.tmpQ7rT2k", std::string("\x05\x00", 2));
    put("score.dat.1234.tmp", std::string("\x05\x00", 2));
    put("score.dat.tmpLocked", "");
    put("score.dat.orig", stored);
    handOver({"score.dat", "score.dat.tmpQ7rT2k", "score.dat.1234.tmp", "score.dat.tmpLocked",
              "score.dat.orig"});
    // a save going on in another process holds its temporary file locked
    int busy = open("score.dat.tmpLocked", O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    EXPECT_EQ(saveRecord(), "");
    close(busy);
    EXPECT_EQ(contentOf("score.dat"), record);
    EXPECT_EQ(names(), (std::set<std::string>{"score.dat", "score.dat.orig", "score.dat.tmpLocked"}));
}

}  // namespace
