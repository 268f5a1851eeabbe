#pragma once
// Whether the renderer draws with the CPU, so that a picture shown scaled is better scaled by the
// CPU too (presenter.h) than drawn at the window's size: Burning's Video always; OpenGL when Mesa
// says its renderer has no graphics card behind it (llvmpipe, softpipe), asked through
// GLX_MESA_query_renderer, or where that cannot be asked, when GL_RENDERER names one of Mesa's
// rasterisers. Anything unknown counts as a graphics card.
#include <irrlicht.h>

// Asks the renderer's current context; call it while the device lives.
bool rendererDrawsWithCpu(irr::video::IVideoDriver* video);
