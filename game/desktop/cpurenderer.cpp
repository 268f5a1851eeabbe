#include "cpurenderer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace {

bool hasWord(const char* list, const char* word)
{
    const size_t length = std::strlen(word);
    for (const char* at = list; at && (at = std::strstr(at, word)); at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Mesa's own answer, when its GLX offers the question: 1 yes, 0 no, -1 cannot ask.
int mesaSaysCpu()
{
    Display* display = glXGetCurrentDisplay();
    if (!display || !hasWord(glXQueryExtensionsString(display, DefaultScreen(display)),
                             "GLX_MESA_query_renderer"))
        return -1;
    // a name any GLX resolves; only the extension string says the function is real
    const auto query = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
    unsigned int accelerated = 0;
    if (!query || !query(GLX_RENDERER_ACCELERATED_MESA, &accelerated))
        return -1;
    return accelerated ? 0 : 1;
}

// Mesa's rasterisers by name, for a GLX that cannot be asked.
bool namedAsRasteriser()
{
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer") || std::strstr(name, "swrast"));
}

}  // namespace

bool rendererDrawsWithCpu(irr::video::IVideoDriver* video)
{
    switch (video->getDriverType()) {
    case irr::video::EDT_BURNINGSVIDEO:
        return true;
    case irr::video::EDT_OPENGL: {
        const int mesa = mesaSaysCpu();
        return mesa >= 0 ? mesa == 1 : namedAsRasteriser();
    }
    default:
        return false;
    }
}
