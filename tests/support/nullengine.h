#pragma once
// The game's engine handles on Irrlicht's NULL device, kept the way start-up keeps them; every
// module of the game is reset and the handles cleared when it goes. No sound engine: a test
// that wants one puts it into engine.sound.
#include <irrlicht.h>
#include <vector>

class NullEngine {
public:
    explicit NullEngine(irr::u32 width = 800, irr::u32 height = 600);
    ~NullEngine();
    NullEngine(const NullEngine&) = delete;
    NullEngine& operator=(const NullEngine&) = delete;

    // GUI elements directly under the root, in creation order
    std::vector<irr::gui::IGUIElement*> rootTexts() const;

    irr::IrrlichtDevice* device = nullptr;
};
