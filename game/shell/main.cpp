#include <cstdio>

#include "desktop.h"
#include "engine.h"
#include "frameloop.h"
#include "fullscreen.h"
#include "gamestate.h"
#include "logline.h"
#include "messagebox.h"
#include "pads.h"
#include "quitsignals.h"
#include "settings.h"
#include "sound.h"
#include "startup.h"
#include "windowidentity.h"

int main(int, char**)
{
    redirectLogs();
    watchQuitSignals();  // before SDL starts, which would put its own in their place

    setSettingsErrorHandler(showErrorBox);
    Settings settings;
    readSettings(settings);
    irr::IrrlichtDevice* device = createGameDevice(settings);
    if (!device) {
        showErrorBox(noDeviceText);
        return 0;
    }
    device->getCursorControl()->setVisible(false);
    openDesktop(device);
    nameGameWindow(device);

    SoundEngine* sound = createSoundEngine(soundOutputDriver, soundOptionFlags, soundVersion);
    if (!sound) {
        logLine("Error initialising sound.\n");
    }
    keepEngineHandles(device, sound, irr::core::dimension2du(settings.width, settings.height));
    if (settings.full)
        makeGameWindowFullScreen(device);

    addMediaFolder();
    createCameraAndLight();
    preloadTitleMedia();
    openTitleScreen();  // from here on input reaches the game

    FrameLoop loop;
    startFrameLoop(loop);
    gameStep(loop);  // the title at once, on the stopped clock; the rest loads behind it
    preloadRunMedia();
    openPads();
    runFrameLoop(loop);
    closePads();

    shutDown();
    return 0;
}
