// A machine without SDL's library: the window cannot open, and says why, but nothing crashes
// and a caller that goes on gets SDL's "nothing" from every call. The forwarding calls are
// built here against a library name that does not exist.
#define BUZZCUT_SDL_LIBRARY "libbuzzcut-no-such-sdl.so.0"
#include "engine/platform/sdl/SdlOnDemand.cpp"

#include <gtest/gtest.h>

#include <string>

TEST(SdlMissingTest, StartFailsWithTheReasonAndEveryOtherCallDoesNothing) {
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), -1);
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), -1);
    const std::string why = SDL_GetError();
    EXPECT_NE(why.find("cannot load SDL"), std::string::npos) << why;
    EXPECT_NE(why.find("libbuzzcut-no-such-sdl.so.0"), std::string::npos) << why;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_EQ(SDL_CreateWindow("x", 0, 0, 10, 10, SDL_WINDOW_OPENGL), nullptr);
    EXPECT_EQ(SDL_GL_CreateContext(nullptr), nullptr);
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
    EXPECT_EQ(SDL_OpenAudioDevice(nullptr, 0, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    SDL_DestroyWindow(nullptr);  // the void calls return without a library to call
    SDL_Quit();
}
