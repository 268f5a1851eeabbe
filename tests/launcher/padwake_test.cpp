// When the launcher reads its pads: GLib's loop wakes for a pad's node, for the device folder and
// for pads with no node, and not otherwise. A FIFO stands in for a pad's device node and a
// temporary folder for /dev/input.
#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "padwake.h"
#include "tempfolder.h"

namespace {

int reads = 0;
void countRead() { ++reads; }

bool stopOnRead = false;
void stopWhenRead()
{
    ++reads;
    if (stopOnRead)
        stopPadWake();
}

// Runs GLib's default loop for a while; the reads it made.
int readsDuring(int milliseconds)
{
    const int before = reads;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_timeout_add(guint(milliseconds), [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return gboolean(G_SOURCE_REMOVE);
    }, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return reads - before;
}

struct PadWake : ::testing::Test {
    void SetUp() override
    {
        reads = 0;
        stopOnRead = false;
        node = folder.path() + "/event0";
        ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
        // held open for writing, so the reader sees no end until the test says so
        writer = open(node.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
    }
    void TearDown() override
    {
        stopPadWake();
        if (writer >= 0)
            close(writer);
    }
    void start()
    {
        startPadWake(countRead, folder.path().c_str());
        ASSERT_EQ(readsDuring(50), 1) << "the pads already there are read at once, once";
    }
    void input() { ASSERT_EQ(write(writer, "pad", 3), 3); }

    TempFolder folder{"zarvik-padwake"};
    std::string node;
    int writer = -1;
};

TEST_F(PadWake, NothingHappeningMeansNoRead)
{
    start();
    watchPadNodes({node}, 0);
    EXPECT_EQ(readsDuring(300), 0);
}

TEST_F(PadWake, InputOnANodeIsReadAndThenTheLoopSleepsAgain)
{
    start();
    watchPadNodes({node}, 0);
    input();
    const int woken = readsDuring(100);
    EXPECT_GE(woken, 1);
    EXPECT_LE(woken, 2) << "once at the input, at most once more when its rest is over";
    EXPECT_EQ(readsDuring(200), 0) << "what was read is not read again";
    input();
    EXPECT_GE(readsDuring(100), 1);
}

TEST_F(PadWake, InputWithoutRestIsReadAtMostOncePerRest)
{
    start();
    watchPadNodes({node}, 0);
    const gint64 begin = g_get_monotonic_time();
    int woken = 0;
    for (int burst = 0; burst < 100; ++burst) {
        input();
        woken += readsDuring(2);
    }
    const gint64 elapsedMs = (g_get_monotonic_time() - begin) / 1000;
    EXPECT_GE(woken, 1);
    EXPECT_LE(woken, elapsedMs / padRestMs + 2) << "over " << elapsedMs << " ms";
}

TEST_F(PadWake, AChangeInTheFolderIsReadForAWhileThenNoMore)
{
    start();
    const std::string arrived = folder.path() + "/event1";
    ASSERT_EQ(mkfifo(arrived.c_str(), 0600), 0);
    const int settling = readsDuring(padSettleReadMs * 5);
    EXPECT_GE(settling, 3) << "the new pad may take a while to be set up";
    readsDuring(padSettleMs);
    EXPECT_EQ(readsDuring(300), 0);
}

TEST_F(PadWake, APadWithoutANodeOrWithOneThatFailsIsReadAtTheFrameRate)
{
    start();
    const struct {
        const char* what;
        std::vector<std::string> paths;
        int unwatched;
    } cases[] = {
        {"no node", {}, 1},
        {"a node that cannot be opened", {folder.path() + "/missing"}, 0},
    };
    for (const auto& c : cases) {
        watchPadNodes(c.paths, c.unwatched);
        EXPECT_GE(readsDuring(padFrameMs * 10), 5) << c.what;
        watchPadNodes({}, 0);  // the pad has gone
        readsDuring(padFrameMs * 2);
        EXPECT_EQ(readsDuring(200), 0) << c.what;
    }
}

TEST_F(PadWake, ANodeThatEndsIsReadAtTheFrameRateUntilItsPadIsGone)
{
    start();
    watchPadNodes({node}, 0);
    close(writer);  // as an unplugged pad's node, it ends
    writer = -1;
    EXPECT_GE(readsDuring(padFrameMs * 10), 5) << "neither lost nor polled without rest";
    watchPadNodes({}, 0);
    readsDuring(padFrameMs * 2);
    EXPECT_EQ(readsDuring(200), 0);
}

TEST_F(PadWake, StoppingFromWithinARead)
{
    stopOnRead = true;
    startPadWake(stopWhenRead, folder.path().c_str());
    EXPECT_EQ(readsDuring(100), 1);
    input();
    EXPECT_EQ(readsDuring(100), 0);
}

TEST_F(PadWake, AFolderThatIsNotThereYetIsWaitedForWithoutReads)
{
    const std::string later = folder.path() + "/input";
    startPadWake(countRead, later.c_str());
    EXPECT_EQ(readsDuring(300), 1);  // the first read only
    ASSERT_EQ(mkdir(later.c_str(), 0700), 0);
    readsDuring(padSettleMs + padSettleReadMs * 2);
    EXPECT_EQ(readsDuring(300), 0);
    // from now on the folder itself is watched, and the rest of its parent no more
    ASSERT_EQ(mkfifo((folder.path() + "/elsewhere").c_str(), 0600), 0);
    EXPECT_EQ(readsDuring(300), 0);
    ASSERT_EQ(mkfifo((later + "/event3").c_str(), 0600), 0);
    EXPECT_GE(readsDuring(padSettleReadMs * 3), 2);
}

TEST_F(PadWake, AFolderThatCannotBeWatchedIsReadEveryFewSeconds)
{
    startPadWake(countRead, (folder.path() + "/none/input").c_str());
    EXPECT_EQ(readsDuring(padFolderRescanMs / 2), 1);
    EXPECT_EQ(readsDuring(padFolderRescanMs), 1);
}

}  // namespace
