/*
 * Tests of the game's event receiver in each of the three states, and of the order in which
 * starting a run, ending one, leaving the end screen and saving a record take effect. Each case
 * builds a fresh `ShellWorld`, whose recording sound stores a snapshot at every sound call (state,
 * runner, overlay and GUI counts, log so far). A test can therefore check what was already done
 * when the music changed. `srand` is reseeded with the value drawn before, so the number in a log
 * line proves which draw it was. `HeldScoreWriter` and a swapped `scoreWriter` control when and
 * whether a record reaches disk.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "carrots.h"
#include "engine.h"
#include "gamestate.h"
#include "gamestateprint.h"
#include "heldscorewriter.h"
#include "highscore.h"
#include "highscorehooks.h"
#include "logcapture.h"
#include "platforms.h"
#include "runner.h"
#include "testhooks.h"
#include "screens.h"
#include "shellworld.h"
#include "startup.h"
#include "textoverlay.h"

using namespace irr;

namespace {

// The expected effect of an event. Input returns true and acts for the state, PassedOn returns
// false and changes nothing, and Escape returns true and closes the device.
enum class Kind { Input, PassedOn, Escape };

struct EventCase {
    const char* name;
    SEvent event;
    Kind kind;
};

// A zeroed event of the given type, with only the fields a log or GUI event needs filled in.
SEvent otherEvent(EEVENT_TYPE type)
{
    SEvent event{};
    event.EventType = type;
    if (type == EET_LOG_TEXT_EVENT) {
        event.LogEvent.Text = "engine message";
        event.LogEvent.Level = ELL_INFORMATION;
    }
    if (type == EET_GUI_EVENT)
        event.GUIEvent.EventType = gui::EGET_ELEMENT_FOCUSED;
    return event;
}

// Only presses count as input. Releases, moves, the wheel and double clicks are passed on, and so
// is Escape released.
const EventCase eventCases[] = {
    {"Escape pressed", keyEvent(KEY_ESCAPE, true), Kind::Escape},
    {"Escape released", keyEvent(KEY_ESCAPE, false), Kind::PassedOn},
    {"letter pressed", keyEvent(KEY_KEY_A, true), Kind::Input},
    {"space pressed", keyEvent(KEY_SPACE, true), Kind::Input},
    {"arrow pressed", keyEvent(KEY_UP, true), Kind::Input},
    {"function key pressed", keyEvent(KEY_F1, true), Kind::Input},
    {"Enter pressed", keyEvent(KEY_RETURN, true), Kind::Input},
    {"letter released", keyEvent(KEY_KEY_A, false), Kind::PassedOn},
    {"left button down", mouseEvent(EMIE_LMOUSE_PRESSED_DOWN), Kind::Input},
    {"right button down", mouseEvent(EMIE_RMOUSE_PRESSED_DOWN), Kind::Input},
    {"middle button down", mouseEvent(EMIE_MMOUSE_PRESSED_DOWN), Kind::Input},
    {"left button up", mouseEvent(EMIE_LMOUSE_LEFT_UP), Kind::PassedOn},
    {"right button up", mouseEvent(EMIE_RMOUSE_LEFT_UP), Kind::PassedOn},
    {"middle button up", mouseEvent(EMIE_MMOUSE_LEFT_UP), Kind::PassedOn},
    {"mouse moved", mouseEvent(EMIE_MOUSE_MOVED), Kind::PassedOn},
    {"wheel turned", mouseEvent(EMIE_MOUSE_WHEEL), Kind::PassedOn},
    {"double click", mouseEvent(EMIE_LMOUSE_DOUBLE_CLICK), Kind::PassedOn},
    {"GUI event", otherEvent(EET_GUI_EVENT), Kind::PassedOn},
    {"log event", otherEvent(EET_LOG_TEXT_EVENT), Kind::PassedOn},
    {"user event", otherEvent(EET_USER_EVENT), Kind::PassedOn},
};

}  // namespace

TEST(OnEvent, EachEventInEachState)
{
    const GameState states[] = {GameState::Title, GameState::Playing, GameState::EndScreen};
    for (GameState state : states) {
        for (const EventCase& c : eventCases) {
            // Every state is paired with every event, each in a fresh world, so no case sees
            // another's effects.
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(static_cast<int>(state)));
            ShellWorld world;
            enterState(state);
            ASSERT_EQ(gameState(), state);
            size_t soundCalls = world.sound.calls.size();
            float strengthBefore = runnerState().jumpStrength;

            LogCapture log;
            bool used = gameEventReceiver.OnEvent(c.event);
            std::string logged = log.text();
            std::vector<std::string> allCalls = world.sound.names();
            std::vector<std::string> newCalls(allCalls.begin() + soundCalls, allCalls.end());

            switch (c.kind) {
            case Kind::PassedOn:
                EXPECT_FALSE(used);
                EXPECT_EQ(gameState(), state);
                EXPECT_TRUE(newCalls.empty());
                EXPECT_EQ(logged, "");
                // The device still runs, so a passed-on event closed nothing.
                EXPECT_TRUE(world.real->run());
                break;
            case Kind::Escape:
                EXPECT_TRUE(used);
                EXPECT_EQ(gameState(), state);
                EXPECT_TRUE(newCalls.empty());
                EXPECT_FALSE(world.real->run()) << "Escape must close the device";
                break;
            case Kind::Input:
                EXPECT_TRUE(used);
                EXPECT_TRUE(world.real->run());
                if (state == GameState::Title) {
                    EXPECT_EQ(gameState(), GameState::Playing);
                    EXPECT_NE(logged.find("NEW GAME "), std::string::npos);
                } else if (state == GameState::Playing) {
                    // a jump and nothing else
                    EXPECT_EQ(gameState(), GameState::Playing);
                    ASSERT_EQ(newCalls.size(), 1u);
                    // The jump's sound starts with "play media/la", and the jump sets the fall
                    // speed to minus the jump strength.
                    EXPECT_EQ(newCalls[0].rfind("play media/la", 0), 0u) << newCalls[0];
                    EXPECT_EQ(runnerState().fallSpeed, -strengthBefore);
                    EXPECT_EQ(logged, "");
                } else {
                    EXPECT_EQ(gameState(), GameState::Title);
                    EXPECT_NE(logged.find("START SCREEN "), std::string::npos);
                }
                break;
            }
        }
    }
}

TEST(OnEvent, HeldKeyRepeatsEachJump)
{
    ShellWorld world;
    enterState(GameState::Playing);
    size_t before = world.sound.calls.size();
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    // Two presses of a held key are two jumps with two sounds, and the strength stays at 25.
    EXPECT_EQ(world.sound.calls.size(), before + 2);
    EXPECT_EQ(runnerState().jumpStrength, 25.0f);
}

TEST(OnEvent, StartingARunInOrder)
{
    ShellWorld world;
    openTitleScreen();
    TextHandle prompt = titlePromptText();
    ASSERT_NE(prompt, noText) << "the title prompt needs media/blinkfont.xml";
    size_t textsBefore = overlayTexts().size();
    size_t guiBefore = engine.gui->getRootGUIElement()->getChildren().size();

    std::srand(1234);
    int expected = std::rand();
    // Reseeding with 1234 makes the game's first draw after the press equal `expected`.
    std::srand(1234);
    LogCapture log;
    ASSERT_TRUE(gameEventReceiver.OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));

    // the log line carries the first draw after the press, so nothing drew before it
    EXPECT_EQ(linesIn(log.text(), "NEW GAME " + std::to_string(expected) + "\n"), 1)
        << log.text();
    EXPECT_EQ(linesIn(log.text(), "NEW GAME "), 1) << log.text();
    EXPECT_EQ(gameState(), GameState::Playing);
    for (const OverlayText& text : overlayTexts())
        EXPECT_NE(text.handle, prompt) << "the prompt is still shown";

    // the title music is stopped and released before the in-game music starts
    auto names = world.sound.names();
    ASSERT_GE(names.size(), 3u);
    std::vector<std::string> last(names.end() - 3, names.end());
    EXPECT_EQ(last, (std::vector<std::string>{"stop media/main_loop.ogg", "drop media/main_loop.ogg",
                                              "play media/ingame_loop.ogg"}));
    // by the time the music starts, the prompt is gone, the run is on, the runner and the
    // carrot icon exist and the log line is written
    const RecordingSound::Call& start = world.sound.calls.back();
    EXPECT_EQ(start.gameState, GameState::Playing);
    EXPECT_TRUE(start.runnerExists);
    EXPECT_EQ(start.overlayCount, textsBefore - 1);
    // The count is unchanged because the prompt's element left as the carrot icon arrived.
    EXPECT_EQ(start.guiCount, guiBefore);  // prompt element gone, carrot icon added
    EXPECT_NE(start.logSoFar.find("NEW GAME"), std::string::npos);
    // Only the in-game music's handle is still live, so the title music was released.
    EXPECT_EQ(world.sound.liveHandles, 1);
}

TEST(OnEvent, LeavingTheEndScreenInOrder)
{
    for (bool record : {true, false}) {
        SCOPED_TRACE(record ? "after a record" : "without a record");
        ShellWorld world;
        enterState(GameState::Playing);
        // With no stored high score, 3 carrots make a record and 0 do not.
        setCarrotCountForTests(record ? 3 : 0);  // no score.dat here: stored high score 0
        endRun();
        ASSERT_EQ(gameState(), GameState::EndScreen);
        gui::IGUIElement* texts[] = {endScreenTexts().headline, endScreenTexts().count, endScreenTexts().label,
                                     endScreenTexts().lastScore};
        for (gui::IGUIElement* text : texts) {
            ASSERT_NE(text, nullptr) << "the end screen needs the generated fonts";
            text->grab();  // keep them inspectable after the GUI lets go
        }
        TextHandle recordText = endScreenTexts().record;
        EXPECT_EQ(recordText != noText, record);
        // Cleared so the test can see that leaving the end screen installs `gameEventReceiver`
        // again.
        engine.device->setEventReceiver(nullptr);

        std::srand(99);
        int expected = std::rand();
        std::srand(99);
        LogCapture log;
        ASSERT_TRUE(gameEventReceiver.OnEvent(keyEvent(KEY_KEY_X, true)));
        std::string logged = log.text();

        EXPECT_EQ(linesIn(logged, "START SCREEN " + std::to_string(expected) + "\n"), 1)
            << logged;
        EXPECT_EQ(linesIn(logged, "START SCREEN "), 1) << logged;
        // No warnings, in both branches, whether or not a record text exists to remove.
        EXPECT_EQ(logged.find("Warning"), std::string::npos) << logged;
        for (gui::IGUIElement* text : texts) {
            EXPECT_EQ(text->getParent(), nullptr) << "an end-screen text is still on screen";
            text->drop();
        }
        for (const OverlayText& text : overlayTexts())
            EXPECT_NE(text.handle, recordText);
        EXPECT_EQ(carrotCount(), 0);
        EXPECT_EQ(gameState(), GameState::Title);
        EXPECT_EQ(engine.device->getEventReceiver(), &gameEventReceiver);
        EXPECT_NE(titlePromptText(), noText);

        // the title music starts last, with the texts gone and the count already reset
        const RecordingSound::Call& music = world.sound.calls.back();
        EXPECT_EQ(music.what, "play media/main_loop.ogg");
        // The count was reset to 0 before the title music started.
        EXPECT_EQ(music.carrotCount, 0);
        EXPECT_NE(music.logSoFar.find("START SCREEN"), std::string::npos);
        EXPECT_EQ(world.sound.liveHandles, 1);

        // and the next press starts a new run
        gameEventReceiver.OnEvent(keyEvent(KEY_KEY_X, true));
        EXPECT_EQ(gameState(), GameState::Playing);
        EXPECT_NE(log.text().find("NEW GAME "), std::string::npos);
    }
}

TEST(GameFlow, EndingARunInOrder)
{
    ShellWorld world;
    enterState(GameState::Playing);
    // A step of the run makes the counter show "0" beside the carrot icon, and the loop below
    // picks out those two elements.
    collectCarrots();  // a step of the run: the counter shows
    // the run's icon and counter, kept inspectable after the GUI lets go of them
    std::vector<gui::IGUIElement*> hud;
    for (gui::IGUIElement* element : engine.gui->getRootGUIElement()->getChildren()) {
        if (element->getType() == gui::EGUIET_IMAGE || element->getText() == std::wstring(L"0")) {
            element->grab();
            hud.push_back(element);
        }
    }
    ASSERT_EQ(hud.size(), 2u) << "the carrot HUD needs media/carrot.png and the fonts";

    std::srand(5);
    // Reseeded with 5, so the log line's number must be the first draw after the run ended.
    int expected = std::rand();
    std::srand(5);
    std::string logged;
    {
        LogCapture log;
        endRun();
        logged = log.text();
    }

    EXPECT_EQ(gameState(), GameState::EndScreen);
    EXPECT_EQ(runnerState().runnerNode, nullptr);
    EXPECT_TRUE(platformStream().platforms.empty());
    EXPECT_NE(endScreenTexts().headline, nullptr);
    for (gui::IGUIElement* element : hud) {
        EXPECT_EQ(element->getParent(), nullptr) << "the run's carrot HUD is still on screen";
        element->drop();
    }
    // one line, after the screen is built, with the first draw since the run ended
    EXPECT_EQ(linesIn(logged, "END GAME " + std::to_string(expected) + "\n"), 1) << logged;
    EXPECT_EQ(linesIn(logged, "END GAME "), 1) << logged;
    const RecordingSound::Call& music = world.sound.calls.back();
    EXPECT_EQ(music.what, "play media/end_loop.ogg");
    EXPECT_EQ(music.gameState, GameState::EndScreen);
    EXPECT_FALSE(music.runnerExists);
    // The end music starts before "END GAME" is logged, with the runner already gone.
    EXPECT_EQ(music.logSoFar.find("END GAME"), std::string::npos);
}

// "END GAME" says the record is on disk: a save that fails warns before it, a slow one holds
// the line but not the game, and leaving the end screen or quitting waits for the save.
TEST(GameFlow, ARecordIsOnDiskBeforeTheRunsEndIsLogged)
{
    {
        SCOPED_TRACE("the save fails");
        ShellWorld world;
        enterState(GameState::Playing);
        setCarrotCountForTests(3);  // no score.dat here: a record
        const ScoreWriter real = scoreWriter;
        // A writer that always fails, restored right after so the later sections save normally.
        scoreWriter = [](const std::string&, const std::string&) { return false; };
        LogCapture log;
        endRun();
        finishEndOfRun();
        scoreWriter = real;
        const std::string logged = log.text();
        EXPECT_EQ(linesIn(logged, "Warning: error saving high score."), 1) << logged;
        EXPECT_EQ(linesIn(logged, "END GAME "), 1) << logged;
        // The failure's warning comes before the run's end line, and no file is left behind.
        EXPECT_LT(logged.find("Warning"), logged.find("END GAME")) << logged;
        EXPECT_FALSE(std::filesystem::exists("score.dat"));
    }
    {
        SCOPED_TRACE("the end screen is left while the disk is slow");
        ShellWorld world;
        enterState(GameState::Playing);
        setCarrotCountForTests(3);
        HeldScoreWriter held;
        LogCapture log;
        endRun();
        // While the writer is held this logs nothing, and the end screen stays in place.
        logEndOfRunOnceSaved();
        EXPECT_EQ(gameState(), GameState::EndScreen);
        EXPECT_EQ(log.text().find("END GAME"), std::string::npos) << log.text();
        std::thread disk([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            HeldScoreWriter::release();
        });
        // The key press leaves the end screen, which waits for the save that the thread releases
        // about 50 ms later.
        gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
        disk.join();
        EXPECT_EQ(readHighScore(), 3);
        const std::string logged = log.text();
        EXPECT_EQ(linesIn(logged, "END GAME "), 1) << logged;
        // The run's end line is logged before the title screen's line.
        EXPECT_LT(logged.find("END GAME"), logged.find("START SCREEN")) << logged;
        // A second call after the save logs nothing more.
        logEndOfRunOnceSaved();
        EXPECT_EQ(linesIn(log.text(), "END GAME "), 1) << "logged twice";
    }
    {
        SCOPED_TRACE("the game quits while the disk is slow");
        ShellWorld world;
        enterState(GameState::Playing);
        setCarrotCountForTests(4);
        HeldScoreWriter held;
        LogCapture log;
        endRun();
        std::thread disk([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            HeldScoreWriter::release();
        });
        world.window->grab();  // shutdown drops the device it was handed; the world drops it again
        // `shutDown` waits for the held save, so the record is on disk and the line logged once by
        // the time it returns.
        shutDown();
        disk.join();
        EXPECT_EQ(readHighScore(), 4);
        EXPECT_EQ(linesIn(log.text(), "END GAME "), 1) << log.text();
    }
}
