/*
 * Exercises the platform stream: spawning on a millisecond schedule, the random draws each spawn
 * takes in a fixed order, scrolling and culling toward the camera, speed-ups after twenty seconds
 * alive, and the queries the runner relies on. scriptRand feeds rand() known values, and drawCount
 * and scriptedLeft show how many draws a call spends. Tests read the shared schedule through
 * platformStream() and write it through platformStreamForTests(). The World fixture supplies the
 * scene, the recorded sounds and the text overlay checks.
 */
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "carrots.h"
#include "engine.h"
#include "flowhooks.h"
#include "gamestate.h"
#include "platforms.h"
#include "random.h"
#include "runner.h"
#include "testhooks.h"
#include "tempfolder.h"
#include "world.h"

using namespace irr;

namespace {

// Swaps each platform mesh, the carrot and the sitting rabbit for plain boxes, so positions and
// pass times follow from known sizes; platformSize is 20 by 10 by 40, as the box bounds in the
// query test show.
class Platforms : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        useBox(platformMeshFile(0), platformSize);
        useBox(platformMeshFile(1), platformSize);
        useBox(platformMeshFile(2), platformSize);
        useBox(carrotMeshFile, core::vector3df(1, 1, 1));
        useBox(sittingRabbitMeshFile, core::vector3df(2, 2, 2));
    }
};

// Draws for one spawn outside a run that places no carrots and no decoration.
std::vector<int> plainSpawn(int gapDraw)
{
    // Four draws in order: mesh 0 picks plat0, 999 places no carrots, gapDraw is reduced over the
    // 100-wide gap range and added to gapMin, and 99 keeps the decoration out; outside a run no
    // height draws come between them.
    return {0, 999, gapDraw, 99};
}

}  // namespace

TEST(RandomHelpers, EachTakesOneDrawAndStaysBelowOne)
{
    // Sign goes by parity (0 down, 1 up), unit is the draw mod 1000 over 1000, and signed is the
    // draw mod 2000, less 1000, over 1000: 1999 gives 0.999 and 1000 gives 0.
    scriptRand({0, 1, 0, 999, 1999, 1000, 3007});
    long before = drawCount();
    EXPECT_EQ(randomSign(), -1.0f);
    EXPECT_EQ(randomSign(), 1.0f);
    EXPECT_EQ(randomUnit(), 0.0f);
    EXPECT_FLOAT_EQ(randomUnit(), 0.999f);
    EXPECT_FLOAT_EQ(randomSigned(), 0.999f);
    EXPECT_EQ(randomSigned(), 0.0f);
    EXPECT_FLOAT_EQ(randomSigned(), 0.007f);  // 3007 mod 2000 = 1007
    EXPECT_EQ(drawCount() - before, 7);

    // With the real generator, 100000 pairs check the half-open ranges [0, 1) and [-1, 1).
    srand(99);
    for (int i = 0; i < 100000; ++i) {
        float unit = randomUnit();
        float sign = randomSigned();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
        ASSERT_GE(sign, -1.0f);
        ASSERT_LT(sign, 1.0f);
    }
}

TEST_F(Platforms, ResetEmptiesTheStreamAndRestoresTheStart)
{
    // Spawning in a run and one speed-up (25 s passes twenty) move the schedule, the speed and the
    // gap range away from their start values, so the checks below see a real restore.
    setGameStateForTests(GameState::Playing);
    for (int now = 1; now < 5000; now += 500)
        spawnPlatform(now);
    updateSpeed(25.0);
    ASSERT_FALSE(platformStream().platforms.empty());
    ASSERT_FALSE(carrotNodes().empty());
    int before = countNodes();

    resetPlatforms();
    EXPECT_TRUE(platformStream().platforms.empty());
    EXPECT_TRUE(carrotNodes().empty());
    EXPECT_EQ(countNodes(), 1);  // the camera alone
    EXPECT_GT(before, 1);
    EXPECT_EQ(platformStream().spawnPosition, core::vector3df(0, 0, 300));
    EXPECT_EQ(platformStream().removeLimitZ, -100.0f);
    EXPECT_EQ(platformStream().speed, 0.05f);
    EXPECT_EQ(platformStream().lastSpawnTime, 0);
    EXPECT_EQ(platformStream().passTime, 0);
    EXPECT_EQ(platformStream().gapTime, 0);
    EXPECT_EQ(platformStream().gapMin, 200);
    EXPECT_EQ(platformStream().gapMax, 300);
    EXPECT_EQ(platformStream().stepMin, 15.0f);
    EXPECT_EQ(platformStream().stepMax, 25.0f);
    EXPECT_EQ(platformStream().speedUpTimer, 0.0);

    // after a reset the next call spawns whatever the time says
    spawnPlatform(-7);
    // lastSpawnTime is 0 again, and 0 counts as nothing spawned, so even a negative time spawns.
    EXPECT_EQ(platformStream().platforms.size(), 1u);
}

TEST_F(Platforms, SpawnsOnlyWhenStrictlyDue)
{
    // A spawn is due when lastSpawnTime is 0 or when now exceeds lastSpawnTime + passTime +
    // gapTime: 5000 + 400 + 250 = 5650 is not enough, 5651 is, and a time before the last spawn
    // never is.
    struct Case {
        int32_t last, pass, gap, now;
        bool spawns;
    } cases[] = {
        {5000, 400, 250, 5650, false},
        {5000, 400, 250, 5651, true},
        {5000, 400, 250, 100, false},
        {0, 400, 250, 1, true},  // nothing spawned since the reset
        {0, 400, 250, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        resetPlatforms();
        PlatformStream& schedule = platformStreamForTests();
        schedule.lastSpawnTime = c.last;
        schedule.passTime = c.pass;
        schedule.gapTime = c.gap;
        spawnPlatform(c.now);
        EXPECT_EQ(platformStream().platforms.size(), c.spawns ? 1u : 0u);
        // A skipped call leaves lastSpawnTime as it was; a spawn records now.
        EXPECT_EQ(platformStream().lastSpawnTime, c.spawns ? c.now : c.last);
    }
}

TEST_F(Platforms, ASpawnAtTimeZeroSpawnsAgainNextCall)
{
    // Zero doubles as nothing spawned yet, so a spawn at time 0 leaves the schedule looking fresh
    // and the next call spawns again whatever the pass and gap times.
    spawnPlatform(0);
    EXPECT_EQ(platformStream().lastSpawnTime, 0);
    spawnPlatform(0);
    EXPECT_EQ(platformStream().platforms.size(), 2u);
    // The spawn at 16 records a nonzero time, and 17 is only 1 ms later, far short of pass plus
    // gap.
    spawnPlatform(16);
    EXPECT_EQ(platformStream().platforms.size(), 3u);
    spawnPlatform(17);  // only now a spawn time is on record
    EXPECT_EQ(platformStream().platforms.size(), 3u);
}

TEST_F(Platforms, PassTimeIsTheLengthOverTheSpeedTruncated)
{
    // Length 40 over 0.0525 units per ms is 761.9 ms, truncated to 761; gap draw 0 gives gapMin
    // 200.
    platformStreamForTests().speed = 0.0525f;
    scriptRand(plainSpawn(0));
    spawnPlatform(1000);
    ASSERT_EQ(platformStream().platforms.size(), 1u);
    EXPECT_EQ(platformStream().passTime, 761);  // 761.9
    EXPECT_EQ(platformStream().gapTime, 200);
    // the near end sits on the spawn position
    EXPECT_EQ(platformStream().platforms[0]->getAbsolutePosition(), core::vector3df(0, 0, 320));
}

TEST_F(Platforms, SpawnDrawsInOrder)
{
    // A 10 by 4 by 30 plat2 puts the centre at 300 + 15 and makes the pass time 30 / 0.05 = 600
    // ms.
    useBox(platformMeshFile(2), core::vector3df(10, 4, 30));
    setGameStateForTests(GameState::Playing);
    // A nonzero start height shows that the platform takes the old spawn height and only the spawn
    // position steps, here up by 15 + 0.5 × (25 − 15) = 20.
    platformStreamForTests().spawnPosition.Y = 7.0f;
    scriptRand({
        5,     // mesh: 5 mod 3 = 2
        800,   // no carrots
        500,   // height step size u = 0.5
        3,     // sign: odd, up
        1242,  // gap: 1242 mod 100 = 42
        29,    // decoration: 29 is still in
        250,   // turn 0.25
        1500,  // a = 0.5
        400,   // b = 0.4
        500,   // c = -0.5
        3999,  // animation speed 1999 + 2000
        7,     // start frame draw
        600,   // scale 1.2 + 0.3
    });
    long before = drawCount();
    spawnPlatform(2000);
    // Together with scriptedLeft being 0, the count of 13 shows no draw was skipped or added.
    EXPECT_EQ(drawCount() - before, 13);
    EXPECT_EQ(scriptedLeft(), 0u);

    ASSERT_EQ(platformStream().platforms.size(), 1u);
    scene::IAnimatedMeshSceneNode* platform = platformStream().platforms[0];
    EXPECT_EQ(platform->getMesh(), engine.scene->getMesh("media/plat2.obj"));
    EXPECT_EQ(platform->getPosition(), core::vector3df(0, 7, 315));
    EXPECT_FLOAT_EQ(platformStream().spawnPosition.Y, 7.0f + 20.0f);
    EXPECT_EQ(platformStream().gapTime, 242);
    EXPECT_EQ(platformStream().passTime, 600);
    EXPECT_EQ(platformStream().lastSpawnTime, 2000);

    ASSERT_EQ(platform->getChildren().size(), 1u);
    auto* rabbit = static_cast<scene::IAnimatedMeshSceneNode*>(*platform->getChildren().begin());
    EXPECT_EQ(rabbit->getMesh(), engine.scene->getMesh("media/rabbit2.b3d"));
    // The turn draw of 0.25 shows up as 90 degrees about Y; the 90 about X is fixed.
    EXPECT_EQ(rabbit->getRotation(), core::vector3df(90, 90, 0));
    // equals rather than == allows for float rounding in the placement arithmetic.
    EXPECT_TRUE(rabbit->getPosition().equals(core::vector3df(-3.0f, 6.4f, 1.0f)));
    EXPECT_FLOAT_EQ(rabbit->getAnimationSpeed(), 3999.0f);
    EXPECT_EQ(rabbit->getFrameNr(), 0.0f);  // a box has no frames to start in
    EXPECT_TRUE(rabbit->getScale().equals(core::vector3df(1.5f, 1.5f, 1.5f)));
}

TEST_F(Platforms, DecorationStartsOnADrawnFrameOfTheAnimation)
{
    // Real media supplies an animated rabbit with frames; the platform goes back to a box so its
    // size stays known.
    useMediaFiles();  // the generated rabbit is animated
    useBox(platformMeshFile(0), platformSize);
    scene::IAnimatedMesh* mesh = engine.scene->getMesh(sittingRabbitMeshFile);
    ASSERT_NE(mesh, nullptr) << "media/rabbit2.b3d is missing";
    scene::IAnimatedMeshSceneNode* probe = engine.scene->addAnimatedMeshSceneNode(mesh);
    // The probe node is only read for its end frame and then removed, so it does not stay in the
    // scene.
    int32_t endFrame = probe->getEndFrame();
    probe->remove();
    ASSERT_GT(endFrame, 1);

    // Same order as a decorated spawn outside a run: mesh, no carrots, gap, decoration in, then
    // turn, a, b, c, animation speed, start frame and scale. A start draw of endFrame + 1 gives
    // frame 1, which fits the draw being reduced modulo the end frame; animation draw 0 leaves the
    // base speed of 2000.
    scriptRand({0, 999, 0, 0, 0, 0, 0, 0, 0, endFrame + 1, 0});
    spawnPlatform(3000);
    scene::ISceneNode* platform = platformStream().platforms.at(0);
    ASSERT_EQ(platform->getChildren().size(), 1u);
    auto* rabbit = static_cast<scene::IAnimatedMeshSceneNode*>(*platform->getChildren().begin());
    EXPECT_EQ(rabbit->getFrameNr(), 1.0f);
    EXPECT_FLOAT_EQ(rabbit->getAnimationSpeed(), 2000.0f);
}

TEST_F(Platforms, HeightsStayLevelOutsideARunAndStepDuringOne)
{
    // Outside a run no height draws are taken, so every platform stays at Y 0; calls 17 ms apart
    // continue until twenty platforms exist.
    for (GameState state : {GameState::Title, GameState::EndScreen}) {
        setGameStateForTests(state);
        for (int now = 1; platformStream().platforms.size() < 20; now += 17)
            spawnPlatform(now);
        for (scene::ISceneNode* platform : platformStream().platforms)
            EXPECT_EQ(platform->getAbsolutePosition().Y, 0.0f);
        clearPlatforms();
        // clearPlatforms keeps the schedule, so lastSpawnTime is zeroed by hand to let the next
        // state spawn at once.
        platformStreamForTests().lastSpawnTime = 0;
    }

    setGameStateForTests(GameState::Title);
    // One title platform gives the first platform of the run something to compare with.
    spawnPlatform(1);
    setGameStateForTests(GameState::Playing);
    int spawnedInRun = 0;
    int ups = 0;
    // Calls that did not spawn are skipped; only spawns count toward the 200.
    for (int now = 2; spawnedInRun < 200; now += 17) {
        size_t count = platformStream().platforms.size();
        spawnPlatform(now);
        if (platformStream().platforms.size() == count)
            continue;
        ++spawnedInRun;
        const std::vector<scene::IAnimatedMeshSceneNode*>& platforms = platformStream().platforms;
        float y = platforms.back()->getAbsolutePosition().Y;
        float previous = platforms[platforms.size() - 2]->getAbsolutePosition().Y;
        // The height step is applied to the spawn position after a platform is placed, so the
        // first platform of the run sits at the title height and steps show from the second one.
        if (spawnedInRun == 1) {
            EXPECT_EQ(y, previous);  // the first platform of a run keeps the title's height
            continue;
        }
        float step = std::fabs(y - previous);
        // A step is stepMin + u × (stepMax − stepMin) with u below 1, so from 15 inclusive up to
        // 25 exclusive; the 1e-3 allows for rounding at the lower bound.
        EXPECT_GE(step, 15.0f - 1e-3f);
        EXPECT_LT(step, 25.0f);
        if (y > previous)
            ++ups;
    }
    // Over 199 steps, 60 and 140 loosely bound the number of rises around half.
    EXPECT_GT(ups, 60);  // both directions turn up
    EXPECT_LT(ups, 140);
}

TEST_F(Platforms, CullingAtTheLimitKeepsTheRestInOrder)
{
    // Speed 0 keeps every position put, so only the cull rule decides: a platform at or behind
    // removeLimitZ −100 goes, and one at −99.99 stays.
    platformStreamForTests().speed = 0.0f;
    scene::ISceneNode* a = addPlatform(core::vector3df(0, 0, -150));
    scene::ISceneNode* b = addPlatform(core::vector3df(0, 0, -99.99f));
    scene::ISceneNode* c = addPlatform(core::vector3df(0, 0, -100));
    scene::ISceneNode* d = addPlatform(core::vector3df(0, 0, 50));
    // Our own references keep the removed nodes alive so their parent and count can be read
    // afterwards.
    a->grab();
    c->grab();
    scrollPlatforms(0.017);
    ASSERT_EQ(platformStream().platforms.size(), 2u);
    EXPECT_EQ(platformStream().platforms[0], b);
    EXPECT_EQ(platformStream().platforms[1], d);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1);  // the scene let go of them
    a->drop();
    c->drop();
}

TEST_F(Platforms, ThePlatformAfterACulledOneStillMoves)
{
    // 5 units per pass: a, c and d cross the limit, b and e only move
    platformStreamForTests().speed = 0.05f;
    // At 0.05 units per ms, 100 ms moves each platform by 5: −96, −97 and −98 pass −100 and go,
    // while 0 and 10 end at −5 and 5. e comes right after two removals in a row and must still
    // move the full 5.
    scene::ISceneNode* a = addPlatform(core::vector3df(0, 0, -96));
    scene::ISceneNode* b = addPlatform(core::vector3df(0, 0, 0));
    addPlatform(core::vector3df(0, 0, -97));
    addPlatform(core::vector3df(0, 0, -98));  // right after another culled one
    scene::ISceneNode* e = addPlatform(core::vector3df(0, 0, 10));
    a->grab();
    scrollPlatforms(0.1);
    EXPECT_EQ(a->getParent(), nullptr);
    a->drop();
    ASSERT_EQ(platformStream().platforms.size(), 2u);
    EXPECT_EQ(platformStream().platforms[0], b);
    EXPECT_EQ(platformStream().platforms[1], e);
    EXPECT_TRUE(b->getAbsolutePosition().equals(core::vector3df(0, 0, -5)));
    EXPECT_TRUE(e->getAbsolutePosition().equals(core::vector3df(0, 0, 5)));
}

TEST_F(Platforms, ScrollMovesBySpeedTimesMilliseconds)
{
    platformStreamForTests().speed = 0.05f;
    scene::ISceneNode* near = addPlatform(core::vector3df(3, 4, -50));
    scene::ISceneNode* far = addPlatform(core::vector3df(0, 0, 200));
    // 500 ms × 0.05 = 25 units toward the camera along Z only; X and Y are kept.
    scrollPlatforms(0.5);
    EXPECT_TRUE(far->getAbsolutePosition().equals(core::vector3df(0, 0, 175)));
    EXPECT_TRUE(near->getAbsolutePosition().equals(core::vector3df(3, 4, -75)));
    scrollPlatforms(0.5);  // reaches -100 exactly
    // Exactly −100 is culled, matching the at-or-behind rule.
    ASSERT_EQ(platformStream().platforms.size(), 1u);
    EXPECT_EQ(platformStream().platforms[0], far);
}

TEST_F(Platforms, SpeedUpsComeStrictlyAfterTwentySeconds)
{
    // Exactly twenty seconds does not trigger a speed-up; the timer has to pass twenty.
    updateSpeed(20.0);
    EXPECT_EQ(platformStream().speed, 0.05f);
    EXPECT_TRUE(sounds.played.empty());
    updateSpeed(0.5);
    // One speed-up adds 0.0025; three give 0.0575 below, so the step is added rather than
    // multiplied.
    EXPECT_FLOAT_EQ(platformStream().speed, 0.0525f);
    EXPECT_EQ(platformStream().speedUpTimer, 0.0);  // restarts from zero, not from the excess
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, "media/speed.wav");
    EXPECT_EQ(sounds.played[0].mode, 2);
    EXPECT_FALSE(sounds.played[0].looped || sounds.played[0].paused || sounds.played[0].track);
    EXPECT_EQ(textsShowing(L"< administering speed >"), 1);
}

TEST_F(Platforms, SixtyFiveSecondsAliveGiveThreeSpeedUps)
{
    // 3900 steps of 1/60 s make 65 s, and since the timer restarts at each speed-up, that passes
    // twenty seconds three times.
    for (int step = 0; step < 65 * 60; ++step)
        updateSpeed(1.0 / 60.0);
    EXPECT_EQ(sounds.played.size(), 3u);
    EXPECT_NEAR(platformStream().speed, 0.0575f, 1e-6f);
    // Each speed-up raises both gap bounds by 50 and stepMax by 1, while stepMin stays at 15.
    EXPECT_EQ(platformStream().gapMin, 350);
    EXPECT_EQ(platformStream().gapMax, 450);
    EXPECT_EQ(platformStream().stepMin, 15.0f);
    EXPECT_EQ(platformStream().stepMax, 28.0f);

    // the gaps drawn from here on lie in 350 .. 449
    scriptRand({0, 999, 0, 99, 0, 999, 99, 99});
    // At the end screen no height draws are taken, so the script is two four-draw spawns: gap
    // draws 0 and 99 give 350 and 350 + 99.
    setGameStateForTests(GameState::EndScreen);
    platformStreamForTests().lastSpawnTime = 0;
    spawnPlatform(0);
    EXPECT_EQ(platformStream().gapTime, 350);
    spawnPlatform(0);
    EXPECT_EQ(platformStream().gapTime, 449);
}

TEST_F(Platforms, HeightStepsGrowWithEverySpeedUp)
{
    struct Case {
        int speedUps;
        float smallest, largest;  // for the lowest and the highest draw, 0 and 999
    } cases[] = {{0, 15.0f, 24.99f}, {1, 15.0f, 25.989f}, {3, 15.0f, 27.987f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedUps);
        resetPlatforms();
        // Each 20.5 s call passes twenty once and restarts the timer, so one call gives one
        // speed-up.
        for (int i = 0; i < c.speedUps; ++i)
            updateSpeed(20.5);
        setGameStateForTests(GameState::Playing);
        // plat0, no carrots, height draw, up, gap, no decoration: twice, smallest then largest
        scriptRand({0, 800, 0, 1, 0, 99, 0, 800, 999, 1, 0, 99});
        spawnPlatform(1000);
        float afterSmallest = platformStream().spawnPosition.Y;
        // Zeroing lastSpawnTime lets the second spawn at the same time go through.
        platformStreamForTests().lastSpawnTime = 0;
        spawnPlatform(1000);
        EXPECT_EQ(scriptedLeft(), 0u);
        EXPECT_NEAR(afterSmallest, c.smallest, 1e-3f);
        // Both draws step up, so the second step is the difference between the two spawn heights.
        EXPECT_NEAR(platformStream().spawnPosition.Y - afterSmallest, c.largest, 1e-3f);
    }
}

TEST_F(Platforms, ADeadRunnerHoldsSpeedUpsBack)
{
    // A dead runner leaves the timer counting but holds the speed-up back, so after 30 s the timer
    // is above 29.9 rather than restarted.
    runnerForTests().dead = true;
    for (int step = 0; step < 30 * 60; ++step)
        updateSpeed(1.0 / 60.0);
    EXPECT_EQ(platformStream().speed, 0.05f);
    EXPECT_GT(platformStream().speedUpTimer, 29.9);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(Platforms, ClearingKeepsTheScheduleAndTheSpeed)
{
    setGameStateForTests(GameState::Playing);
    for (int now = 1; now < 8000; now += 17)
        spawnPlatform(now);
    updateSpeed(21.0);
    // A copy of the whole stream, to compare the kept fields with afterwards.
    PlatformStream before = platformStream();
    ASSERT_GT(before.platforms.size(), 2u);
    scene::ISceneNode* carrot = carrotNodes().at(0);
    // Our reference keeps the carrot alive after clearing so its count can still be read.
    carrot->grab();

    clearPlatforms();
    EXPECT_TRUE(platformStream().platforms.empty());
    EXPECT_TRUE(carrotNodes().empty());
    EXPECT_EQ(carrot->getReferenceCount(), 1);  // only ours is left
    carrot->drop();
    // Only the camera is left in the scene.
    EXPECT_EQ(countNodes(), 1);
    EXPECT_EQ(platformStream().lastSpawnTime, before.lastSpawnTime);
    EXPECT_EQ(platformStream().passTime, before.passTime);
    EXPECT_EQ(platformStream().gapTime, before.gapTime);
    EXPECT_EQ(platformStream().speed, before.speed);
    EXPECT_EQ(platformStream().gapMin, before.gapMin);
    EXPECT_EQ(platformStream().spawnPosition, before.spawnPosition);
}

TEST_F(Platforms, QueriesOnTheStream)
{
    core::aabbox3df box;
    // An empty stream finds nothing, and both measures fall back to 100000.
    EXPECT_FALSE(findPlatformAt(core::vector3df(0, 0, 0), box));
    EXPECT_EQ(nearestPlatformDistance(core::vector3df(0, 0, 0)), 100000.0f);
    EXPECT_EQ(lowestPlatformY(), 100000.0f);

    // boxes x -10..10, y -15..-5, z 10..50 and x -5..15, y -17..-7, z 20..60
    scene::ISceneNode* older = addPlatform(core::vector3df(0, -10, 30));
    scene::ISceneNode* newer = addPlatform(core::vector3df(5, -12, 40));
    struct Case {
        core::vector3df point;
        scene::ISceneNode* found;
    } cases[] = {
        {{0, -5, 30}, older},       // on the top face
        {{-10, -5, 50}, older},     // on a corner
        {{0, -4.99f, 30}, nullptr}, // just above
        {{2, -8, 30}, older},       // inside both: the older one answers
        {{12, -17, 55}, newer},     // on the newer one's bottom face
        {{12, -17.01f, 55}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.Y);
        bool hit = findPlatformAt(c.point, box);
        // Bounds are inclusive, and the first match in stream order answers, which is the older
        // platform where boxes overlap.
        EXPECT_EQ(hit, c.found != nullptr);
        if (hit && c.found) {
            EXPECT_EQ(box, c.found->getTransformedBoundingBox());
        }
    }

    // Seen from (3, 34) in X and Z, the older centre (0, 30) is 3 and 4 away, giving 5; the newer
    // centre (5, 40) is sqrt(40) ≈ 6.32 away.
    EXPECT_FLOAT_EQ(nearestPlatformDistance(core::vector3df(3, 500, 34)), 5.0f);  // y ignored
    // −12 is the newer platform's centre, not the bottom of its box at −17.
    EXPECT_EQ(lowestPlatformY(), -12.0f);
}

TEST_F(Platforms, MissingMeshesSkipNodesWithoutTouchingTheSchedule)
{
    useMediaFiles();
    // useMediaFiles drops the boxes and the scratch folder holds no media, so every mesh load
    // comes back empty.
    TempWorkingFolder noMedia("zarvik-nomedia");

    PlatformStream& schedule = platformStreamForTests();
    schedule.lastSpawnTime = 500;
    schedule.passTime = 10;
    schedule.gapTime = 10;
    long before = drawCount();
    spawnPlatform(600);
    spawnPlatform(601);
    EXPECT_EQ(drawCount() - before, 2);  // the mesh draws only
    EXPECT_TRUE(platformStream().platforms.empty());
    // A spawn without a mesh adds no node and records no time, so each call stays due and spends
    // its mesh draw again.
    EXPECT_EQ(platformStream().lastSpawnTime, 500);
    EXPECT_EQ(platformStream().passTime, 10);
    EXPECT_EQ(platformStream().gapTime, 10);

    // platforms there, carrots and decoration missing: the draws are spent all the same
    useBox(platformMeshFile(0), platformSize);
    useBox(platformMeshFile(1), platformSize);
    useBox(platformMeshFile(2), platformSize);
    // The gap draw is the lone 1, giving 200 + 1 = 201.
    scriptRand({0, 0, 0, 50, 1000, 1000, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    spawnPlatform(700);
    EXPECT_EQ(scriptedLeft(), 0u);
    ASSERT_EQ(platformStream().platforms.size(), 1u);
    // No decoration child and no carrots, since those meshes are still missing.
    EXPECT_TRUE(platformStream().platforms[0]->getChildren().empty());
    EXPECT_TRUE(carrotNodes().empty());
    EXPECT_EQ(platformStream().gapTime, 201);
    EXPECT_EQ(platformStream().lastSpawnTime, 700);

}
