/*
 * Tests carrot placement, collection and the carrot HUD on the World fixture. Placement spends
 * scripted random draws in a fixed order: whether the platform gets carrots, the row length, big
 * or not, then each carrot's own draws. It hangs the carrots from the platform and appends them to
 * carrotNodes. collectCarrots, run after animate(), scores the carrots within the runner's reach,
 * plays a sound, leaves a sparkle and takes them out of the list. Carrots of culled platforms
 * leave without score, and the HUD shows an icon and a counter text.
 */
#include <algorithm>
#include <cstdlib>

#include "carrots.h"
#include "engine.h"
#include "flowhooks.h"
#include "gamestate.h"
#include "gamestateprint.h"
#include "platforms.h"
#include "runner.h"
#include "testhooks.h"
#include "textoverlay.h"
#include "world.h"

using namespace irr;

namespace {

class Carrots : public World {
protected:
    // Each mesh file the tests load gets a box of fixed size, so positions and reach are checked
    // against known extents.
    void SetUp() override
    {
        World::SetUp();
        useBox(platformMeshFile(0), platformSize);
        useBox(platformMeshFile(1), platformSize);
        useBox(platformMeshFile(2), platformSize);
        useBox(runnerMeshFile, core::vector3df(4, 4, 4));
        useBox(sittingRabbitMeshFile, core::vector3df(2, 2, 2));
        useBox(carrotMeshFile, core::vector3df(1, 1, 1));  // reach 2 + 1.732
    }

    // The carrots a platform got from one placement, made from scripted draws.
    static std::vector<scene::ISceneNode*> place(scene::ISceneNode* platform,
                                                 const std::vector<int>& draws)
    {
        // Remembers where the list ended, so only this placement's carrots are returned and
        // earlier cases' carrots do not count.
        size_t first = carrotNodes().size();
        scriptRand(draws);
        placeCarrots(platform);
        // Every scripted draw must be spent; leftovers mean placement read fewer values than the
        // case assumed.
        EXPECT_EQ(scriptedLeft(), 0u);
        return std::vector<scene::ISceneNode*>(carrotNodes().begin() + first, carrotNodes().end());
    }

    static std::vector<scene::ISceneNode*> particlesUnder(scene::ISceneNode* parent)
    {
        std::vector<scene::ISceneNode*> found;
        for (scene::ISceneNode* child : parent->getChildren())
            if (child->getType() == scene::ESNT_PARTICLE_SYSTEM)
                found.push_back(child);
        return found;
    }

    static gui::IGUIElement* counter()
    {
        gui::IGUIElement* found = nullptr;
        for (gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
            if (child->getType() == gui::EGUIET_STATIC_TEXT &&
                child->getRelativePosition().UpperLeftCorner.X == 120) {
                EXPECT_EQ(found, nullptr) << "two counters";
                found = child;
            }
        return found;
    }
};

}  // namespace

TEST_F(Carrots, RowsRunAlongThePlatform)
{
    struct Case {
        int n;
        float firstZ, lastZ;
    } cases[] = {{2, -4, 4}, {9, -18, 46}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        scene::ISceneNode* platform = addPlatform(core::vector3df(0, 0, 100));
        // A row-length draw of 8 here (and of 0 in other tests) gives two carrots, and 15 gives
        // nine.
        std::vector<int> draws = {799, c.n - 2 + 8, 5};  // carrots, row length, not big
        for (int i = 0; i < c.n; ++i)
            draws.push_back(1000 + 100 * i);  // s_i = 0.1 i
        std::vector<scene::ISceneNode*> row = place(platform, draws);
        ASSERT_EQ(row.size(), static_cast<size_t>(c.n));
        EXPECT_EQ(row.front()->getPosition().Z, c.firstZ);
        EXPECT_EQ(row.back()->getPosition().Z, c.lastZ);
        for (int i = 0; i < c.n; ++i) {
            scene::ISceneNode* carrot = row[i];
            EXPECT_EQ(carrot->getParent(), platform);
            // X is six times s_i (0.6 i), Y sits 6 above the platform, and Z starts at -2n and
            // steps by 8.
            EXPECT_TRUE(carrot->getPosition().equals(
                core::vector3df(0.6f * i, 6.0f, 8.0f * i - 2.0f * c.n)));
            EXPECT_EQ(carrot->getScale(), core::vector3df(1, 1, 1));
            EXPECT_EQ(carrot->getRotation(), core::vector3df(0, 0, 0));
            EXPECT_EQ(carrot->getReferenceCount(), 2);  // its platform's and the list's
        }
    }
}

TEST_F(Carrots, OneInFivePlatformsGoesWithout)
{
    scene::ISceneNode* platform = addPlatform(core::vector3df(0, 0, 100));
    // drawCount shows how many draws placement used; a platform without carrots spends only the
    // first.
    long before = drawCount();
    EXPECT_TRUE(place(platform, {800}).empty());
    EXPECT_EQ(drawCount() - before, 1);
    // A first draw of 800 to 999 means no carrots, and larger values count mod 1000, so 1999 goes
    // without while 1799 acts as 799.
    EXPECT_TRUE(place(platform, {1999}).empty());
    EXPECT_EQ(place(platform, {1799, 0, 99, 1000, 1000}).size(), 2u);  // 1799 mod 1000 = 799
}

TEST_F(Carrots, TheBigCarrotStandsHighAndTurned)
{
    struct Case {
        int aDraw;
        float height;
    } cases[] = {{0, 20.0f}, {999, 59.96f}, {1500, 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aDraw);
        scene::ISceneNode* platform = addPlatform(core::vector3df(0, 0, 100));
        // carrots, a row draw that is spent anyway, big (4 is still big), a, b, c, s_0
        std::vector<scene::ISceneNode*> big = place(platform, {0, 7, 4, c.aDraw, 500, 250, 0});
        ASSERT_EQ(big.size(), 1u);
        // An s_0 draw of 0 puts the big carrot at X -6, where a draw of 1000 gives 0 in a row; Z
        // -2 is the start of a one-carrot row.
        EXPECT_TRUE(big[0]->getPosition().equals(core::vector3df(-6.0f, c.height, -2.0f), 1e-4f));
        EXPECT_EQ(big[0]->getScale(), core::vector3df(4, 4, 4));
        EXPECT_TRUE(big[0]->getRotation().equals(core::vector3df(5, 180, 0)));
    }
}

TEST_F(Carrots, PointsAndSoundsGoByScale)
{
    // Scoring needs a run in progress and a runner to reach the carrots.
    setGameStateForTests(GameState::Playing);
    createRunner();
    // Scale 1.01 still counts as an ordinary carrot and 1.02 as a big one, so the split lies
    // between them.
    struct Case {
        float scale;
        int points;
        const char* sound;
    } cases[] = {
        {1.0f, 1, "media/pop0.wav"},
        {1.01f, 1, "media/pop0.wav"},
        {1.02f, 100, "media/boom.wav"},
        {4.0f, 100, "media/boom.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // Each case starts from a zero count and an empty sound log, and ends with its platform
        // cleared, so each collection sees only its own carrot.
        resetCarrotCount();
        sounds.played.clear();
        scene::ISceneNode* platform = addPlatform(core::vector3df(0, 14, 0));
        scene::ISceneNode* carrot = place(platform, {0, 0, 99, 1000, 1000})[0];
        carrot->setPosition(core::vector3df(0, 6, 0));
        carrot->setScale(core::vector3df(c.scale, c.scale, c.scale));
        animate();
        collectCarrots();
        EXPECT_EQ(carrotCount(), c.points);
        EXPECT_EQ(sounds.files(), std::vector<std::string>{c.sound});
        EXPECT_EQ(sounds.played[0].mode, 0);
        clearPlatforms();
    }
}

TEST_F(Carrots, TwoInOneStepEachSoundAndSparkle)
{
    setGameStateForTests(GameState::Playing);
    createRunner();
    showCarrotHud();
    scene::ISceneNode* rowPlatform = addPlatform(core::vector3df(0, 14, 0));
    scene::ISceneNode* bigPlatform = addPlatform(core::vector3df(0, 14, 0));
    std::vector<scene::ISceneNode*> row = place(rowPlatform, {0, 0, 99, 1000, 1000});
    // Draws for a big carrot with a, b and c all 0 and an s_0 of 1000.
    std::vector<scene::ISceneNode*> big = place(bigPlatform, {0, 0, 0, 0, 0, 0, 1000});
    row[0]->setPosition(core::vector3df(0, 6, 0));
    row[1]->setPosition(core::vector3df(0, 6, 30));  // out of reach
    big[0]->setPosition(core::vector3df(5, 6, 1));
    // The extra references keep the collected carrots alive, so the test can see that the game
    // detached and released them.
    for (scene::ISceneNode* carrot : {row[0], big[0]})
        carrot->grab();
    int nodes = countNodes();
    animate();
    collectCarrots();

    // 1 for the row carrot plus 100 for the big one; the sounds come in that order, row carrot
    // first.
    EXPECT_EQ(carrotCount(), 101);
    EXPECT_EQ(sounds.files(), (std::vector<std::string>{"media/pop0.wav", "media/boom.wav"}));
    ASSERT_EQ(carrotNodes().size(), 1u);
    EXPECT_EQ(carrotNodes()[0], row[1]);
    for (scene::ISceneNode* carrot : {row[0], big[0]}) {
        EXPECT_EQ(carrot->getParent(), nullptr);
        EXPECT_EQ(carrot->getReferenceCount(), 1);  // only ours is left
        carrot->drop();
    }
    EXPECT_EQ(countNodes(), nodes);  // two carrots gone, two sparkles in their places
    std::vector<scene::ISceneNode*> rowSparkle = particlesUnder(rowPlatform);
    std::vector<scene::ISceneNode*> bigSparkle = particlesUnder(bigPlatform);
    ASSERT_EQ(rowSparkle.size(), 1u);
    ASSERT_EQ(bigSparkle.size(), 1u);
    // Each sparkle hangs from the collected carrot's platform, at the carrot's position.
    EXPECT_EQ(rowSparkle[0]->getPosition(), core::vector3df(0, 6, 0));
    EXPECT_EQ(bigSparkle[0]->getPosition(), core::vector3df(5, 6, 1));
    expectStars(static_cast<scene::IParticleSystemSceneNode*>(rowSparkle[0]),
                core::vector3df(0, 0.05f, 0), 10, 20, 2000, 360, starTextureFile);

    // the counter shows the sum at the end of the pass
    gui::IGUIElement* text = counter();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(core::stringw(text->getText()), L"101");
    core::recti box = text->getRelativePosition();
    // The counter text is centred vertically near y = 65, within one pixel.
    EXPECT_NEAR((box.UpperLeftCorner.Y + box.LowerRightCorner.Y) / 2.0, 65.0, 1.0);
}

TEST_F(Carrots, ACarrotIsCollectedInTheStepItsPlatformIsCulled)
{
    setGameStateForTests(GameState::Playing);
    createRunner();
    scene::ISceneNode* platform = addPlatform(core::vector3df(0, 14, -90));
    scene::ISceneNode* carrot = place(platform, {0, 0, 99, 1000, 1000})[0];
    // The carrot sits at local Z 90 on a platform at Z -90. Scrolling 10 units in 0.2 s takes the
    // platform to -100, where it is culled before collection runs.
    carrot->setPosition(core::vector3df(0, 6, 90));
    animate();
    scrollPlatforms(0.2);  // 10 units: the platform reaches -100
    ASSERT_TRUE(platformStream().platforms.empty());
    ASSERT_EQ(carrotNodes().size(), 2u);  // during a run the collection pass decides
    int nodes = countNodes();
    collectCarrots();
    EXPECT_EQ(carrotCount(), 1);
    EXPECT_TRUE(carrotNodes().empty());  // the other one left without score
    // With its platform gone, the sparkle hangs from the scene root.
    std::vector<scene::ISceneNode*> sparkle = particlesUnder(engine.scene->getRootSceneNode());
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_EQ(sparkle[0]->getPosition(), core::vector3df(0, 6, 90));
    EXPECT_EQ(countNodes(), nodes + 1);
    EXPECT_EQ(sounds.files(), std::vector<std::string>{"media/pop0.wav"});
}

TEST_F(Carrots, CarrotsLeftBehindOutsideARunGoWithoutScore)
{
    // On the title and end screens platforms still spawn and scroll, but a carrot must leave
    // carrotNodes in the same step its platform is culled, earning nothing and playing no sound.
    for (GameState state : {GameState::Title, GameState::EndScreen}) {
        SCOPED_TRACE(state);
        setGameStateForTests(state);
        platformStreamForTests().lastSpawnTime = 0;
        std::vector<scene::ISceneNode*> seen;
        // About 2350 steps of 17 ms, each scrolled by 0.017 s, so spawn time and scroll time
        // advance together.
        for (int now = 1; now < 40000; now += 17) {
            spawnPlatform(now);
            for (scene::ISceneNode* carrot : carrotNodes())
                if (std::find(seen.begin(), seen.end(), carrot) == seen.end()) {
                    // Each carrot is grabbed once, when first seen, so after the loop the test can
                    // tell whether the game released it.
                    carrot->grab();
                    seen.push_back(carrot);
                }
            scrollPlatforms(0.017);
            size_t live = 0;
            for (scene::ISceneNode* platform : platformStream().platforms)
                for (scene::ISceneNode* child : platform->getChildren())
                    live += carrotNodes().end() !=
                            std::find(carrotNodes().begin(), carrotNodes().end(), child);
            ASSERT_EQ(carrotNodes().size(), live);  // only carrots still on a platform
        }
        size_t gone = 0;
        for (scene::ISceneNode* carrot : seen) {
            // A carrot detached from the scene must have only the test's reference left.
            if (!carrot->getParent()) {
                EXPECT_EQ(carrot->getReferenceCount(), 1);
                ++gone;
            }
            carrot->drop();
        }
        // More than 50 must have gone, so the checks above really ran on culled carrots.
        EXPECT_GT(gone, 50u);
        EXPECT_EQ(carrotCount(), 0);
        EXPECT_TRUE(sounds.played.empty());
        clearPlatforms();
    }
}

TEST_F(Carrots, TheHudShowsIconAndCounter)
{
    showCarrotHud();
    gui::IGUIImage* icon = nullptr;
    for (gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
        if (child->getType() == gui::EGUIET_IMAGE)
            icon = static_cast<gui::IGUIImage*>(child);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getImage(), engine.video->getTexture("media/carrot.png"));
    EXPECT_EQ(icon->getRelativePosition().UpperLeftCorner, core::position2di(30, 30));
    EXPECT_TRUE(icon->isAlphaChannelUsed());

    EXPECT_EQ(counter(), nullptr);  // shown from the first collection pass on
    collectCarrots();
    ASSERT_NE(counter(), nullptr);
    EXPECT_EQ(core::stringw(counter()->getText()), L"0");
    // Two updates must leave one counter showing the last value; the earlier text shows nowhere.
    updateCarrotCounter(12);
    updateCarrotCounter(345);
    EXPECT_EQ(core::stringw(counter()->getText()), L"345");
    EXPECT_EQ(textsShowing(L"12"), 0);

    size_t elements = engine.gui->getRootGUIElement()->getChildren().size();
    removeCarrotHud();
    // Removal takes away two elements, the icon and the counter, and a second removal changes
    // nothing.
    EXPECT_EQ(engine.gui->getRootGUIElement()->getChildren().size(), elements - 2);
    removeCarrotHud();
    EXPECT_EQ(engine.gui->getRootGUIElement()->getChildren().size(), elements - 2);
}
