#pragma once
// The window's SDL video layer, its window and its GL 3.3 core context, made in that order and
// released in the reverse order by the destructor, whichever way the run ends.
#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include <memory>

namespace app {

struct Options;

class GlWindow {
public:
    // Whether a window can be opened at all (a screenshot goes to the offscreen driver when
    // there is no display); says so when not.
    static bool CanShow(const Options& o, bool capture);
    // Starts SDL's video layer, with no window yet. On failure it says why and sets `code` to
    // the exit code (1). It opens every connection SDL keeps (the display, the desktop's message
    // bus), and may start a helper process for the bus, so it runs before any other thread of
    // ours: a process forked while another thread holds a lock the child needs (a sanitizer's
    // allocator lock, say) waits for it for ever.
    static std::unique_ptr<GlWindow> Start(int& code);
    // Opens the window the command line asks for (a screenshot: the offscreen screen of exactly
    // the asked size). On failure it says why and sets `code` to the exit code: 2 for a
    // screenshot the command line asked too much of, 1 for a machine that cannot show a window.
    bool Open(const Options& o, bool capture, int& code);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* Handle() const { return m_Window; }
    // The framebuffer's size in pixels (the window's, where the driver reports none).
    glm::ivec2 DrawableSize() const;

private:
    GlWindow() = default;
    bool FitsScreenshot(glm::ivec2 asked) const;

    bool m_SdlUp = false;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
};

}  // namespace app
