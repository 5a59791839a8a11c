#pragma once
// One offscreen GL 3.3 core context for the whole test program, as the game's screenshots use.
#include <SDL.h>

#include <cstdlib>
#include <string>

namespace engine::test {

struct GlContext {
    static constexpr int Side = 256;  // the window's width and height in pixels
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    std::string Error;
    GlContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            Error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Window = SDL_CreateWindow("render-test", 0, 0, Side, Side, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (Window) Context = SDL_GL_CreateContext(Window);
        if (!Context) Error = SDL_GetError();
        else SDL_GL_MakeCurrent(Window, Context);
    }
    ~GlContext() {
        if (Context) SDL_GL_DeleteContext(Context);
        if (Window) SDL_DestroyWindow(Window);
        SDL_Quit();
    }
    static GlContext& Get() {
        static GlContext c;
        return c;
    }
};

}  // namespace engine::test
