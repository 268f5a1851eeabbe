#include <chrono>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "asplayer.h"
#include "choice.h"
#include "ini.h"
#include "inicases.h"
#include "command.h"
#include "displaymode.h"
#include "process.h"
#include "settings.h"
#include "tempdir.h"

namespace {

class SaveTest : public LauncherDirTest {
protected:
    void SetUp() override
    {
        LauncherDirTest::SetUp();
        addReportedMode(32, 800, 600);
        addReportedMode(16, 1024, 768);
        launcherIniPath = settingsPath();
        ended = 0;
        iniWhenEnded.clear();
    }
    // The dialog's end as launcherCommand requests it; records what was saved by then.
    static void endDialog()
    {
        ++ended;
        std::ifstream in("launcher.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        iniWhenEnded = text.str();
    }
    // Waits for a file a started program writes; a busy machine may take a while.
    bool waitForFile(const std::string& name)
    {
        for (int i = 0; i < 600 && !exists(name); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return exists(name);
    }
    void writeScript(const std::string& name, const std::string& body)
    {
        writeFile(name, "#!/bin/sh\n" + body);
        ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0755), 0);
    }

    inline static int ended = 0;
    inline static std::string iniWhenEnded;
};

const char* const otherContent = "; kept as it is\n[video]\nwidth=1\n\n[Screen]\nname = Zarvik\n\n[sound]\nvolume=3\n";

TEST_F(SaveTest, ExitWritesAllFiveKeysInOrderAndKeepsTheRest)
{
    writeFile("launcher.ini", otherContent);
    DialogChoice choice;
    choice.driverIndex = 1;
    choice.modeIndex = 1;
    choice.full = false;
    launcherCommand(commandExit, choice, endDialog);

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(iniWhenEnded, otherContent);  // the end is requested before the save
    EXPECT_EQ(readFile("launcher.ini"),
              "; kept as it is\n[video]\nwidth=1\n\n[Screen]\nname = Zarvik\n"
              "driver=opengl\nwidth=1024\nheight=768\nbits=16\nfull=0\n"
              "\n[sound]\nvolume=3\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveTest, ExitWithoutAFileWritesAFreshOne)
{
    DialogChoice choice;
    choice.driverIndex = 0;
    choice.modeIndex = 0;
    choice.full = true;
    launcherCommand(commandExit, choice, endDialog);
    EXPECT_EQ(readFile("launcher.ini"),
              "[screen]\ndriver=direct3d8\nwidth=800\nheight=600\nbits=32\nfull=1\n");
    // and the game's reader gets back what was chosen
    Settings s;
    readSettings(s);
    EXPECT_EQ(s.renderer, Renderer::direct3d8);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.bits, 32);
    EXPECT_TRUE(s.full);
}

TEST_F(SaveTest, NoValidModeSelectionLeavesTheModeKeys)
{
    for (int modeIndex : {-1, 2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(modeIndex);
        writeFile("launcher.ini", "[screen]\nwidth=1152\nheight=864\nbits=24\nfull=1\n");
        DialogChoice choice;
        choice.driverIndex = 2;
        choice.modeIndex = modeIndex;
        choice.full = false;
        saveDialogSettings(choice);
        EXPECT_EQ(readFile("launcher.ini"),
                  "[screen]\nwidth=1152\nheight=864\nbits=24\nfull=0\ndriver=software\n");
    }
}

// The choice as the launcher wrote it before it saved in one go: a write of its own for each key.
void saveKeyByKey(const std::string& path, const DialogChoice& choice)
{
    const char* const drivers[] = {"direct3d8", "opengl", "software"};
    const bool listed = choice.driverIndex >= 0 && choice.driverIndex < 3;
    iniWrite(path, "screen", "driver", listed ? drivers[choice.driverIndex] : "software");
    if (choice.modeIndex >= 0 && choice.modeIndex < int(displayModes.size())) {
        const DisplayMode& mode = displayModes[size_t(choice.modeIndex)];
        iniWrite(path, "screen", "width", std::to_string(mode.width));
        iniWrite(path, "screen", "height", std::to_string(mode.height));
        iniWrite(path, "screen", "bits", std::to_string(mode.bits));
    }
    iniWrite(path, "screen", "full", choice.full ? "1" : "0");
}

// How many times the folder saw a file renamed into launcher.ini while `save` ran.
int replacementsDuring(const std::string& dir, const std::function<void()>& save)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CREATE) < 0)
        return -1;
    save();
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len && std::string(event->name) == "launcher.ini")
                ++count;
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    return count;
}

// Every file the INI tests use, none at all, and an empty one, each saved with a valid mode and
// with none: one replacement of the file, holding byte for byte what a write per key left.
TEST_F(SaveTest, OneReplacementLeavesWhatAWritePerKeyLeft)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> files = {
        {"no file", std::nullopt}, {"an empty file", ""}};
    for (const IniReadCase& c : iniReadCases())
        files.push_back({std::string("read: ") + c.name, c.file});
    for (const IniWriteCase& c : iniWriteCases())
        files.push_back({std::string("write: ") + c.name, c.before});
    DialogChoice valid;
    valid.driverIndex = 1;
    valid.modeIndex = 0;
    valid.full = true;
    DialogChoice invalid;
    invalid.driverIndex = 0;
    invalid.modeIndex = -1;
    for (const auto& [name, content] : files)
        for (const DialogChoice* choice : {&valid, &invalid}) {
            SCOPED_TRACE(name + (choice == &valid ? ", a valid mode" : ", no valid mode"));
            std::remove("launcher.ini");
            std::remove("key-by-key.ini");
            if (content) {
                writeFile("launcher.ini", *content);
                writeFile("key-by-key.ini", *content);
            }
            saveKeyByKey(dir + "/key-by-key.ini", *choice);
            EXPECT_EQ(replacementsDuring(dir, [&] { saveDialogSettings(*choice); }), 1);
            EXPECT_EQ(readFile("launcher.ini"), readFile("key-by-key.ini"));
        }
}

// A launcher killed at any moment of saving leaves the file as it was before that save or as
// the save makes it, never some keys of the one and some of the other.
TEST_F(SaveTest, AKillWhileSavingLeavesTheOldChoiceOrTheNew)
{
    DialogChoice first, second;  // every key differs between the two
    first.driverIndex = 1;
    first.modeIndex = 1;
    first.full = false;
    second.driverIndex = 2;
    second.modeIndex = 0;
    second.full = true;
    writeFile("launcher.ini", otherContent);
    saveDialogSettings(first);
    const std::string afterFirst = readFile("launcher.ini");
    saveDialogSettings(second);
    const std::string afterSecond = readFile("launcher.ini");
    saveDialogSettings(first);
    ASSERT_EQ(readFile("launcher.ini"), afterFirst) << "the keys stay where they are";
    ASSERT_NE(afterFirst, afterSecond);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delay(0, 15000);  // microseconds
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (;;) {
                saveDialogSettings(second);
                saveDialogSettings(first);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(saver, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        const std::string now = readFile("launcher.ini");
        ASSERT_TRUE(now == afterFirst || now == afterSecond) << "after kill " << kill << ":\n" << now;
    }
}

// What is read into the driver list and what saving it writes back.
TEST_F(SaveTest, DriverRoundTrip)
{
    struct Case {
        const char* stored;  // nullptr: no "driver" key
        const char* saved;
    } cases[] = {
        {nullptr, "direct3d8"},  {"direct3d8", "direct3d8"}, {"opengl", "opengl"},
        {"software", "software"}, {"Direct3D8", "software"},  {"", "software"},
        {"burning", "software"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        writeFile("launcher.ini", c.stored ? std::string("[screen]\ndriver=") + c.stored + "\n" : "");
        DialogChoice choice;
        fillDialog(choice);
        saveDialogSettings(choice);
        EXPECT_EQ(iniRead(launcherIniPath, "screen", "driver", "?"), c.saved);
    }
    // a selection outside the list writes "software" too
    for (int driverIndex : {-1, 3, 1000}) {
        DialogChoice choice;
        choice.driverIndex = driverIndex;
        saveDialogSettings(choice);
        EXPECT_EQ(iniRead(launcherIniPath, "screen", "driver", "?"), "software") << driverIndex;
    }
}

TEST_F(SaveTest, CloseSavesNothing)
{
    DialogChoice choice;
    choice.driverIndex = 1;
    choice.modeIndex = 0;
    launcherCommand(commandClose, choice, endDialog);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(exists("launcher.ini"));

    writeFile("launcher.ini", otherContent);
    launcherCommand(commandClose, choice, endDialog);
    EXPECT_EQ(readFile("launcher.ini"), otherContent);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveTest, PlayWithoutTheGameSavesThenShowsTheError)
{
    DialogChoice choice;
    choice.driverIndex = 2;
    choice.modeIndex = 0;
    choice.full = false;
    launcherCommand(commandPlay, choice, endDialog);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Main executable could not be found! Please reinstall the game.");
    EXPECT_EQ(boxes[0].iniWhenShown,
              "[screen]\ndriver=software\nwidth=800\nheight=600\nbits=32\nfull=0\n");
}

TEST_F(SaveTest, PlayStartsTheGameFromTheWorkingDirectory)
{
    // a stand-in game that tells what it got: arguments, directory, open descriptors
    const int leaked = open((dir + "/leak-check").c_str(), O_CREAT | O_WRONLY, 0644);  // no O_CLOEXEC
    ASSERT_GE(leaked, 0);
    writeScript("zarvik", "{ echo \"args=$#\"; echo \"pwd=$(pwd)\"; ls -l /proc/$$/fd/; "
                          "cat launcher.ini; } > started.tmp\nmv started.tmp started\n");
    DialogChoice choice;
    choice.driverIndex = 1;
    choice.modeIndex = 1;
    choice.full = true;
    launcherCommand(commandPlay, choice, endDialog);
    close(leaked);

    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(waitForFile("started"));
    const std::string report = readFile("started");
    EXPECT_NE(report.find("args=0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("pwd=" + dir + "\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("leak-check"), std::string::npos) << report;
    // the settings were on disk before the game started
    EXPECT_NE(report.find("driver=opengl\nwidth=1024\nheight=768\nbits=16\nfull=1\n"),
              std::string::npos)
        << report;
}

TEST_F(SaveTest, StartGameNeverSearchesPath)
{
    // a game only on PATH, or one that is not an executable file here, is not started
    ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0755), 0);
    writeScript("bin/zarvik", "touch started\n");
    const char* oldPath = getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (dir + "/bin:" + savedPath).c_str(), 1);
    EXPECT_FALSE(startGame("zarvik"));

    writeFile("zarvik", "#!/bin/sh\ntouch started\n");  // not executable
    EXPECT_FALSE(startGame("zarvik"));
    std::remove("zarvik");
    ASSERT_EQ(mkdir((dir + "/zarvik").c_str(), 0755), 0);
    EXPECT_FALSE(startGame("zarvik"));
    EXPECT_FALSE(startGame(""));
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_FALSE(exists("started"));
}

// With no path to the file (the working directory could not be determined) nothing is written.
TEST_F(SaveTest, NoSettingsPathWritesNothing)
{
    launcherIniPath.clear();
    DialogChoice choice;
    choice.driverIndex = 0;
    choice.modeIndex = 0;
    launcherCommand(commandExit, choice, endDialog);
    EXPECT_EQ(ended, 1);
    DIR* listing = opendir(dir.c_str());
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    }
    closedir(listing);
    EXPECT_TRUE(names.empty()) << names[0];
}

// A launcher.ini the player made read-only stays as it is, and Play carries on: the game
// starts and no message appears. Run as a player, as root may write anything.
TEST_F(SaveTest, PlayWithAReadOnlyFileLeavesItAndStartsTheGame)
{
    writeFile("launcher.ini", otherContent);
    writeScript("zarvik", "cat launcher.ini > started.tmp\nmv started.tmp started\n");
    handToPlayer(dir);
    for (const char* name : {"launcher.ini", "zarvik"})
        handToPlayer(dir + "/" + name);
    ASSERT_EQ(chmod("launcher.ini", 0444), 0);
    PlayerRun run = runAsPlayer([] {
        DialogChoice choice;
        choice.driverIndex = 1;
        choice.modeIndex = 0;
        choice.full = false;
        launcherCommand(commandPlay, choice, endDialog);
        return ended == 1 && boxes.empty() ? 0 : 1;
    });
    EXPECT_EQ(run.result, 0) << "the dialog ended and no message box appeared";
    ASSERT_TRUE(waitForFile("started"));
    EXPECT_EQ(readFile("started"), otherContent);
    EXPECT_EQ(readFile("launcher.ini"), otherContent);
    struct stat info;
    ASSERT_EQ(stat("launcher.ini", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// launcher.ini as a link (a player keeping settings elsewhere): the file it names gets the
// choice, the link stays.
TEST_F(SaveTest, ExitThroughALinkWritesTheFileItNames)
{
    ASSERT_EQ(mkdir("profile", 0755), 0);
    writeFile("profile/zarvik.ini", otherContent);
    ASSERT_EQ(symlink("profile/zarvik.ini", "launcher.ini"), 0);
    DialogChoice choice;
    choice.driverIndex = 1;
    choice.modeIndex = 1;
    choice.full = false;
    launcherCommand(commandExit, choice, endDialog);
    struct stat info;
    ASSERT_EQ(lstat("launcher.ini", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile("profile/zarvik.ini"),
              "; kept as it is\n[video]\nwidth=1\n\n[Screen]\nname = Zarvik\n"
              "driver=opengl\nwidth=1024\nheight=768\nbits=16\nfull=0\n"
              "\n[sound]\nvolume=3\n");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
