/*
 * Gives tests the game's engine handles on Irrlicht's NULL driver, which needs no window.
 * Construction aborts the run if even that device cannot be made. Destruction resets the game's
 * modules, drops the device and clears the shared handles.
 */
#include "nullengine.h"

#include <cstdio>
#include <cstdlib>

#include "engine.h"
#include "flowhooks.h"
#include "startup.h"

NullEngine::NullEngine(irr::u32 width, irr::u32 height)
{
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(width, height));
    if (!device) {
        std::fprintf(stderr, "no NULL device\n");
        std::abort();
    }
    // keep the engine's own chatter out of the captured standard output
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    keepEngineHandles(device, nullptr);
}

NullEngine::~NullEngine()
{
    resetGameForTests();
    device->drop();
    engine = Engine();
}

std::vector<irr::gui::IGUIElement*> NullEngine::rootTexts() const
{
    std::vector<irr::gui::IGUIElement*> texts;
    // Every child of the root is returned, whatever its type, in the order the GUI keeps them.
    for (irr::gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
        texts.push_back(child);
    return texts;
}
