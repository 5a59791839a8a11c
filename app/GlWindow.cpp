#include "app/GlWindow.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/Options.h"

namespace app {

namespace {

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;  // the caller chose; let SDL say whether it works
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void NoDisplayHelp(const char* why) {
    std::fprintf(stderr,
                 "buzzcut: cannot open a window: %s\n"
                 "  This machine seems to have no display. To see the game without one, render a frame to a file:\n"
                 "    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/buzzcut --frames 120 --screenshot shot.png\n"
                 "  or run it headless: ./build/buzzcut --headless --frames 600 --dump state.json\n",
                 why);
}

}  // namespace

bool GlWindow::CanShow(const Options& o, bool capture) {
    if (capture && (o.Headless || !HasDisplay())) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (capture || HasDisplay()) return true;
    NoDisplayHelp("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return false;
}

std::unique_ptr<GlWindow> GlWindow::Start(int& code) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is finger 0 already
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // and touches must not come back as mouse clicks
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // The video layer's start connects to the display and to the session's message bus (for
    // the screen saver and the input methods); with no bus to find, the bus library forks a
    // helper to start one.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        NoDisplayHelp(SDL_GetError());
        code = 1;
        return nullptr;
    }
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->m_SdlUp = true;
    return w;
}

bool GlWindow::Open(const Options& o, bool capture, int& code) {
    // Pads are a bonus: without the controller layer the game plays on with the rest.
    if (!capture && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "buzzcut: no game pads: %s\n", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    int w = o.ScreenGiven ? o.ScreenW : 540, h = o.ScreenGiven ? o.ScreenH : 960;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.Fullscreen && !capture) {
        // The desktop's own mode: no mode switch, and the first layout is already the full one.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            w = desktop.w;
            h = desktop.h;
        }
    }
    code = capture ? 2 : 1;
    m_Window = SDL_CreateWindow("buzzcut", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m_Window) {
        // With a driver that has no display to lack, the failure is the size asked for.
        if (capture) std::fprintf(stderr, "buzzcut: cannot make a %dx%d offscreen screen: %s\n", w, h, SDL_GetError());
        else NoDisplayHelp(SDL_GetError());
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        std::fprintf(stderr, "buzzcut: no GL 3.3 core context at %dx%d: %s\n", w, h, SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    if (capture && !FitsScreenshot({w, h})) return false;
    code = 0;
    return true;
}

// A screenshot is of the size asked for, or of none: a GL that cannot draw that many pixels
// would otherwise clip or scale the picture without a word.
bool GlWindow::FitsScreenshot(glm::ivec2 asked) const {
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const glm::ivec2 made = DrawableSize();
    const int maxW = std::min<int>(viewport[0], renderbuffer), maxH = std::min<int>(viewport[1], renderbuffer);
    if (asked.x <= maxW && asked.y <= maxH && made == asked) return true;
    std::fprintf(stderr, "buzzcut: --screen %dx%d cannot be drawn here: the offscreen driver makes %dx%d, at most %dx%d\n", asked.x,
                 asked.y, made.x, made.y, maxW, maxH);
    return false;
}

glm::ivec2 GlWindow::DrawableSize() const {
    glm::ivec2 size(0);
    SDL_GL_GetDrawableSize(m_Window, &size.x, &size.y);
    // Offscreen drivers may report nothing; the window size is the framebuffer then.
    if (size.x <= 0 || size.y <= 0) SDL_GetWindowSize(m_Window, &size.x, &size.y);
    return size;
}

GlWindow::~GlWindow() {
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_SdlUp) SDL_Quit();
}

}  // namespace app
