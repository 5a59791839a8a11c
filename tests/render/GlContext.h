#pragma once
// One offscreen GL 3.3 core context for the whole test program, as the game's screenshots use,
// and a scene test with a renderer drawing into it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/gl/GlRenderer.h"
#include "tests/core/Fixture.h"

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

// The renderer lives through the test; a test may make fresh scenes (SceneTest::SetUp) under it.
class GlSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GlContext& gl = GlContext::Get();
        ASSERT_NE(gl.Context, nullptr) << "no offscreen GL context: " << gl.Error;
        renderer = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer->Ready());
        renderer->SetFramebufferSize({GlContext::Side, GlContext::Side});
    }
    void TearDown() override {
        renderer.reset();
        SceneTest::TearDown();
    }

    std::unique_ptr<GlRenderer> renderer;
};

}  // namespace engine::test
