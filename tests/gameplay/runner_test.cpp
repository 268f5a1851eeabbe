/*
 * Checks the runner's physics and life cycle: hovering until a platform comes near, jumps that
 * halve in the air and refill on a platform, gravity capped at a fall speed of 100, easing onto
 * tops and against undersides, death and the end of a run by depth, and the reach used for
 * carrots. Tests advance updateRunner in sub-steps of 1/600 s, place boxes of known size with
 * addPlatform, and read the outcome from runnerState(), the camera and the recorded sounds. Tests
 * remove the runner before creating another one.
 */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine.h"
#include "platforms.h"
#include "runner.h"
#include "tempfolder.h"
#include "world.h"

using namespace irr;

namespace {

const double subStep = 1.0 / 600.0;  // a tenth of a step at 60 steps per second

class RunnerTest : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        // A 4-unit box means a runner standing on a top at 17 sits at 19.
        useBox(runnerMeshFile, core::vector3df(4, 4, 4));  // halfHeight 2
        useBox(platformMeshFile(0), platformSize);
        // plat1 is 200 long in Z, long enough to reach the runner while its centre is still far
        // away.
        useBox(platformMeshFile(1), core::vector3df(20, 10, 200));
    }

    static void run(double seconds)
    {
        // Rounds seconds to a whole number of sub-steps, so run(1.0) takes 600 of them.
        for (int i = 0; i < static_cast<int>(seconds / subStep + 0.5); ++i)
            updateRunner(subStep);
    }
    static float y() { return runnerState().runnerNode->getAbsolutePosition().Y; }

    // A runner that has met its first platform (far below it) and is falling freely.
    scene::ISceneNode* startFalling()
    {
        createRunner();
        // Z 30 is within the forty-unit start distance, while 1000 below leaves room for a long
        // free fall.
        scene::ISceneNode* below = addPlatform(core::vector3df(0, -1000, 30));
        updateRunner(subStep);
        EXPECT_TRUE(runnerState().started);
        return below;
    }

    // A runner standing on a platform whose top is at y = 17, after a second to settle.
    scene::ISceneNode* standOnPlatform()
    {
        createRunner();
        // A 10-high box centred at 12 has its top at 17.
        scene::ISceneNode* floor = addPlatform(core::vector3df(0, 12, 0));
        run(1.0);
        return floor;
    }
};

}  // namespace

TEST_F(RunnerTest, CreatesTheRabbitWithItsStarTrail)
{
    int before = countNodes();
    createRunner();
    scene::IAnimatedMeshSceneNode* node = runnerState().runnerNode;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), engine.scene->getRootSceneNode());
    EXPECT_EQ(node->getMesh(), engine.scene->getMesh("media/rabbit.b3d"));
    EXPECT_EQ(node->getAbsolutePosition(), core::vector3df(0, startHeight, 0));
    EXPECT_EQ(node->getRotation(), core::vector3df(90, 0, 0));
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 12000.0f);
    EXPECT_EQ(runnerState().halfHeight, 2.0f);  // the mesh's own box, not turned by the pose
    EXPECT_EQ(runnerState().fallSpeed, 0.0f);
    EXPECT_EQ(runnerState().jumpStrength, 100.0f);
    EXPECT_FALSE(runnerState().started);
    EXPECT_FALSE(runnerState().dead);

    ASSERT_NE(runnerState().trailNode, nullptr);
    EXPECT_EQ(runnerState().trailNode->getParent(), node);
    EXPECT_EQ(runnerState().trailNode->getPosition(), core::vector3df(1, 1, 2));
    expectStars(runnerState().trailNode, core::vector3df(0, -0.025f, -0.025f), 40, 50, 1000, 20,
                starTextureFile);
    // The runner and its star trail are the two new nodes.
    EXPECT_EQ(countNodes(), before + 2);

    removeRunner();
    EXPECT_EQ(runnerState().runnerNode, nullptr);
    EXPECT_EQ(countNodes(), before);
    removeRunner();  // nothing left to remove
    EXPECT_EQ(countNodes(), before);
}

TEST_F(RunnerTest, HoversUntilAPlatformComesWithinFortyUnits)
{
    createRunner();
    // In X and Z the platform is exactly 40 away, which does not start the runner: the distance
    // has to be below 40.
    scene::ISceneNode* platform = addPlatform(core::vector3df(0, -300, 40));  // 40 is not near
    run(10.0);
    // Before the start a jump changes nothing and plays no sound.
    jump();
    run(1.0);
    EXPECT_EQ(y(), startHeight);
    EXPECT_FALSE(runnerState().started);
    EXPECT_EQ(runnerState().fallSpeed, 0.0f);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(textsShowing(L"GO!"), 0);
    // The camera sits at cameraOffset from the runner and looks at it.
    EXPECT_EQ(camera->getPosition(), core::vector3df(0, startHeight, 0) + cameraOffset);
    EXPECT_EQ(camera->getTarget(), core::vector3df(0, startHeight, 0));

    // 39.99 is under 40, so a single sub-step starts the run and shows GO!.
    platform->setPosition(core::vector3df(0, -300, 39.99f));
    platform->updateAbsolutePosition();
    updateRunner(subStep);
    EXPECT_TRUE(runnerState().started);
    EXPECT_EQ(textsShowing(L"GO!"), 1);
    run(1.0);
    EXPECT_EQ(textsShowing(L"GO!"), 1);  // once per run
    // Once started, gravity adds 100 to the fall speed per second, so one second drops the runner
    // by about 50.
    EXPECT_LT(y(), startHeight - 40.0f);
}

TEST_F(RunnerTest, AProbeInsideAPlatformStartsTheRunnerToo)
{
    createRunner();
    // 200 long: it reaches the runner while its centre is still 100 away
    addPlatform(core::vector3df(0, 15, 100), platformMeshFile(1));
    // The centre is 100 away, well beyond 40, so only a probe inside the box (z 0 to 200, y 10 to
    // 20) can start the runner.
    ASSERT_GT(nearestPlatformDistance(core::vector3df(0, 20, 0)), 40.0f);
    updateRunner(subStep);
    EXPECT_TRUE(runnerState().started);
    EXPECT_EQ(textsShowing(L"GO!"), 1);
}

TEST_F(RunnerTest, JumpsInTheAirHalveUntilSpent)
{
    startFalling();
    // Draws 0 to 7 pick la0, la1 and la2 in turn, each draw taken mod 3.
    scriptRand({0, 1, 2, 3, 4, 5, 6, 7});
    const float expected[] = {100, 50, 25, 12.5f, 6.25f, 3.125f, 1.5625f};
    for (float speed : expected) {
        jump();
        // Each jump sets the vertical speed to minus the current strength and then halves the
        // strength, from 100 down to 1.5625, leaving 0.78125.
        EXPECT_EQ(runnerState().fallSpeed, -speed);
        updateRunner(subStep);
    }
    EXPECT_EQ(runnerState().jumpStrength, 0.78125f);
    float before = runnerState().fallSpeed;
    jump();
    EXPECT_EQ(runnerState().fallSpeed, before);  // the eighth press only makes its sound
    EXPECT_EQ(runnerState().jumpStrength, 0.78125f);
    std::vector<std::string> la = {"media/la0.wav", "media/la1.wav", "media/la2.wav",
                                   "media/la0.wav", "media/la1.wav", "media/la2.wav",
                                   "media/la0.wav", "media/la1.wav"};
    EXPECT_EQ(sounds.files(), la);
    for (const RecordingSound::Played& p : sounds.played)
        EXPECT_FALSE(p.looped || p.paused || p.track || p.mode != 0);
}

TEST_F(RunnerTest, StandingKeepsFullStrength)
{
    standOnPlatform();
    EXPECT_EQ(runnerState().jumpStrength, 100.0f);
    EXPECT_NEAR(y(), 19.0f, 0.1f);  // lower probes on the top face
    run(3.0);
    EXPECT_EQ(runnerState().jumpStrength, 100.0f);
    EXPECT_NEAR(y(), 19.0f, 0.1f);

    jump();
    // A jump halves the strength even when taken from the ground.
    EXPECT_EQ(runnerState().jumpStrength, 50.0f);
    updateRunner(subStep);  // still in the box, so on top again
    // After one sub-step the runner is still inside the platform's box, counts as on top, and its
    // strength refills to 100.
    EXPECT_EQ(runnerState().jumpStrength, 100.0f);
    run(0.2);
    jump();
    EXPECT_EQ(runnerState().fallSpeed, -100.0f);  // the first jump in the air is full again
}

TEST_F(RunnerTest, AFullJumpRisesAboutFiftyUnitsInASecond)
{
    standOnPlatform();
    float ground = y();
    // Starting at speed −100 with gravity of 100 per second, the peak comes at 1 s, after 100 × 1
    // − ½ × 100 × 1² = 50 units.
    jump();
    float top = ground;
    double topTime = 0;
    for (int i = 1; i <= 900; ++i) {
        updateRunner(subStep);
        if (y() > top) {
            top = y();
            topTime = i * subStep;
        }
        // During the first half second the rise keeps the 45-degree pose.
        if (i < 300) {
            EXPECT_EQ(runnerState().runnerNode->getRotation(), core::vector3df(45, 0, 0));
        }
    }
    EXPECT_NEAR(top - ground, 50.0f, 1.0f);
    EXPECT_NEAR(topTime, 1.0, 0.02);
}

TEST_F(RunnerTest, PoseFollowsTheVerticalSpeed)
{
    startFalling();
    jump();
    updateRunner(subStep);
    EXPECT_EQ(runnerState().runnerNode->getRotation(), core::vector3df(45, 0, 0));
    // Rising plays the animation once; falling loops it in the 90-degree pose.
    EXPECT_FALSE(runnerState().runnerNode->getLoopMode());
    run(1.5);
    EXPECT_GT(runnerState().fallSpeed, 0.0f);
    EXPECT_EQ(runnerState().runnerNode->getRotation(), core::vector3df(90, 0, 0));
    EXPECT_TRUE(runnerState().runnerNode->getLoopMode());
}

TEST_F(RunnerTest, AHeadBumpStopsTheRise)
{
    standOnPlatform();
    // A 10-high box centred at 35 has its underside at 30; with half height 2 the head meets it
    // when the centre reaches 28.
    addPlatform(core::vector3df(0, 35, 0));  // its underside at y = 30
    jump();
    float top = y();
    bool stopped = false;
    for (int i = 0; i < 600; ++i) {
        updateRunner(subStep);
        top = std::max(top, y());
        // A rise that stops above 25 shows the bump rather than the jump's natural peak near 19 +
        // 50 = 69.
        if (y() > 25.0f && runnerState().fallSpeed >= 0.0f)
            stopped = true;
    }
    EXPECT_TRUE(stopped);
    EXPECT_LE(top, 28.2f);  // upper probes barely into the ceiling
    EXPECT_NEAR(y(), 19.0f, 0.2f);  // back down on the floor
    // Landing back on the floor refills the strength.
    EXPECT_EQ(runnerState().jumpStrength, 100.0f);
}

TEST_F(RunnerTest, LandingAndHeadBumpEaseFiveTimesTheGapPerSecond)
{
    // Each case puts the rabbit one unit from where the platform would leave it and takes one
    // sub-step: a fifth of that unit per second of the step closes.
    struct Case {
        const char* name;
        float platformY;  // the platform's centre; it is 10 high
        float from;       // the rabbit's height as the sub-step starts
        bool rising;
        float eased;  // how far one second's worth would move it
    } cases[] = {
        {"landing on a top at 17", 12.0f, 18.0f, false, 5.0f},      // settles at 19
        {"bumping an underside at 30", 35.0f, 29.0f, true, -5.0f},  // settles at 28
    };
    for (const Case& c : cases) {
        for (double dt : {0.01, 0.04}) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(dt));
            removeRunner();
            clearPlatforms();
            createRunner();
            addPlatform(core::vector3df(0, c.platformY, 0));
            scene::ISceneNode* node = runnerState().runnerNode;
            node->setPosition(core::vector3df(0, c.from, 0));
            node->updateAbsolutePosition();
            updateRunner(subStep);  // it starts; at rest it neither lands nor bumps
            ASSERT_TRUE(runnerState().started);
            if (c.rising)
                jump();
            // The rising case needs the negative speed from the jump; the landing case must be
            // falling under the first sub-step's gravity.
            ASSERT_EQ(runnerState().fallSpeed > 0.0f, !c.rising);
            node->setPosition(core::vector3df(0, c.from, 0));
            node->updateAbsolutePosition();

            // From 18 the gap to the resting height of 19 is 1, so dt 0.01 moves the runner 5 × 1
            // × 0.01 = 0.05; from 29 it moves down toward 28 by the same amount.
            updateRunner(dt);
            EXPECT_NEAR(y(), c.from + c.eased * dt, 1e-4);
            // the vertical speed was stopped, so only this step's gravity is left in it
            EXPECT_NEAR(runnerState().fallSpeed, 100.0 * dt, 1e-4);
        }
    }
}

TEST_F(RunnerTest, FallSpeedReachesItsLimitAfterOneSecond)
{
    startFalling();
    // startFalling already took one sub-step, so this brings the total to one second of gravity
    // and the speed to 100.
    run(1.0 - subStep);
    EXPECT_NEAR(runnerState().fallSpeed, 100.0f, 0.01f);
    run(0.5);
    // The cap holds the speed at exactly 100 however long the fall lasts.
    EXPECT_EQ(runnerState().fallSpeed, 100.0f);
}

TEST_F(RunnerTest, FallDepthsAreStrict)
{
    struct Case {
        float y;
        bool dies, over;
    } cases[] = {
        {-200.0f, false, false},
        {-200.01f, true, false},
        {-600.0f, true, false},
        {-600.01f, true, true},
    };
    // The lone platform's centre is at y 0: the runner dies strictly below 200 under it, and
    // checkFall reports the run over strictly below 600.
    addPlatform(core::vector3df(0, 0, 500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        sounds.played.clear();
        removeRunner();
        createRunner();
        runnerState().runnerNode->setPosition(core::vector3df(0, c.y, 0));
        runnerState().runnerNode->updateAbsolutePosition();
        // Draw 5 mod 3 = 2 picks die2.wav.
        scriptRand({5});
        EXPECT_EQ(checkFall(), c.over);
        EXPECT_EQ(runnerState().dead, c.dies);
        EXPECT_EQ(sounds.files(), c.dies ? std::vector<std::string>{"media/die2.wav"}
                                         : std::vector<std::string>{});
        checkFall();
        EXPECT_EQ(sounds.played.size(), c.dies ? 1u : 0u);  // dying happens once
    }
}

TEST_F(RunnerTest, AnEmptyStreamKillsAndEndsInOneCall)
{
    createRunner();
    // With no platforms the lowest Y falls back to 100000, so the runner is beyond both depths at
    // once.
    EXPECT_TRUE(checkFall());
    EXPECT_TRUE(runnerState().dead);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(RunnerTest, AfterDeathTheCameraStaysAndKeepsLooking)
{
    scene::ISceneNode* platform = startFalling();
    run(0.5);
    core::vector3df p = runnerState().runnerNode->getAbsolutePosition();
    EXPECT_EQ(camera->getPosition(), p + cameraOffset);
    EXPECT_EQ(camera->getTarget(), p);

    platform->setPosition(core::vector3df(0, 500, 30));  // now far above: dead at once
    platform->updateAbsolutePosition();
    // The platform now sits past the death depth but not past the end depth, so the runner dies
    // and the run goes on.
    EXPECT_FALSE(checkFall());
    ASSERT_TRUE(runnerState().dead);
    core::vector3df cameraPlace = camera->getPosition();
    core::vector3df turn = runnerState().runnerNode->getRotation();
    sounds.played.clear();
    // A dead runner ignores jumps, sound included.
    jump();
    EXPECT_TRUE(sounds.played.empty());

    run(1.0);
    p = runnerState().runnerNode->getAbsolutePosition();
    EXPECT_LT(p.Y, cameraPlace.Y - cameraOffset.Y - 50.0f);
    // The camera stays where death found it but keeps its target on the falling body.
    EXPECT_EQ(camera->getPosition(), cameraPlace);
    EXPECT_EQ(camera->getTarget(), p);
    core::vector3df tumbled = runnerState().runnerNode->getRotation() - turn;
    EXPECT_NEAR(tumbled.X, 120.0f, 0.1f);  // 120 degrees a second about each axis
    EXPECT_NEAR(tumbled.Y, 120.0f, 0.1f);
    EXPECT_NEAR(tumbled.Z, 120.0f, 0.1f);
}

TEST_F(RunnerTest, ReachIgnoresSidewaysDistanceAndScale)
{
    createRunner();
    useBox(carrotMeshFile, core::vector3df(1, 1, 1));  // diagonal 1.732
    scene::ISceneNode* carrot =
        engine.scene->addAnimatedMeshSceneNode(engine.scene->getMesh(carrotMeshFile));
    // The reach ignores scale 4 and uses the unscaled box.
    carrot->setScale(core::vector3df(4, 4, 4));
    // Reach is measured in Y and Z only, from the runner at (0, 20, 0), against half height 2 plus
    // the diagonal 1.732, about 3.732: an offset of (2.5, 2.5) is 3.54 away and touches, while
    // (2.7, 2.6) is 3.75 away and does not.
    struct Case {
        core::vector3df at;
        bool touches;
    } cases[] = {
        {{5, 20, 0}, true},
        {{-300, 20, 3.73f}, true},
        {{0, 20, 3.74f}, false},
        {{0, 20 - 3.73f, 0}, true},
        {{0, 17.5f, 2.5f}, true},
        {{0, 17.3f, 2.6f}, false},
    };
    for (const Case& c : cases) {
        // The sum of the coordinates only labels the case in failure output.
        SCOPED_TRACE(c.at.X + c.at.Y + c.at.Z);
        carrot->setPosition(c.at);
        carrot->updateAbsolutePosition();
        EXPECT_EQ(touchesRunner(carrot), c.touches);
    }
}

TEST_F(RunnerTest, WithoutItsMeshTheRunnerStillPlays)
{
    useMediaFiles();
    useBox(platformMeshFile(0), platformSize);
    // Real media with an empty scratch folder leaves the runner mesh unloadable, while plat0 stays
    // a box.
    TempWorkingFolder noMedia("zarvik-nomedia");

    createRunner();
    ASSERT_NE(runnerState().runnerNode, nullptr);
    EXPECT_EQ(runnerState().runnerNode->getMesh(), nullptr);
    // Without a mesh the half height is still positive, so standing on tops and probing still
    // work.
    EXPECT_GT(runnerState().halfHeight, 0.0f);
    addPlatform(core::vector3df(0, 12, 0));
    run(1.0);
    EXPECT_TRUE(runnerState().started);
    EXPECT_NEAR(y(), 17.0f + runnerState().halfHeight, 0.1f);  // standing on the top face
    jump();
    run(0.5);
    EXPECT_GT(y(), 30.0f);
    EXPECT_FALSE(checkFall());
    animate();  // the engine can animate and remove the bare node
    removeRunner();

}
