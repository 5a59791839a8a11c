// SDL, loaded when it is first called instead of linked (native builds; the browser links its
// own SDL). The calls the game makes are defined here, each forwarding to the library's own.
//
// Why: linked, SDL brings some forty-five libraries (X11, Wayland, the sound server's client and
// its codecs, ...) that are all loaded before main and all join the scope every later library
// resolves its symbols against. The GL driver that SDL loads for the window is the largest of
// them all, a whole compiler, and each of its many symbol look-ups walks that scope first. Loaded
// here with its libraries kept to itself, SDL leaves the scope small: the driver loads faster,
// and a headless run, which never calls SDL, never loads any of them.
//
// Without the library (or with one lacking a call), SDL_Init and SDL_InitSubSystem fail as
// SDL's own would, SDL_GetError says why, and every other call does nothing and returns SDL's
// "nothing" (no window, no event, zero): callers already handle each of those.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <string>

#ifndef BUZZCUT_SDL_LIBRARY
#define BUZZCUT_SDL_LIBRARY "libSDL2-2.0.so.0"  // the run-time name of SDL 2's library
#endif

namespace {

struct Library {
    void* Handle = nullptr;
    std::string Error;
};

const Library& Sdl() {
    static const Library lib = [] {
        Library l;
        l.Handle = dlopen(BUZZCUT_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!l.Handle) {
            const char* why = dlerror();
            l.Error = std::string("cannot load SDL: ") + (why ? why : "unknown error");
        }
        return l;
    }();
    return lib;
}

template <class F>
F Resolve(const char* name) {
    void* lib = Sdl().Handle;
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

}  // namespace

// Each call's pointer is looked up once, on its first use.
#define SDL_FORWARD(ret, name, params, args, nothing)                     \
    extern "C" ret SDLCALL name params {                                  \
        static const auto call = Resolve<decltype(&name)>(#name);         \
        if (!call) return nothing;                                        \
        return call args;                                                 \
    }
#define SDL_FORWARD_VOID(name, params, args)                              \
    extern "C" void SDLCALL name params {                                 \
        static const auto call = Resolve<decltype(&name)>(#name);         \
        if (call) call args;                                              \
    }

extern "C" const char* SDLCALL SDL_GetError(void) {
    static const auto call = Resolve<decltype(&SDL_GetError)>("SDL_GetError");
    if (call) return call();
    return Sdl().Handle ? "SDL lacks SDL_GetError" : Sdl().Error.c_str();
}

// Start and stop.
SDL_FORWARD(int, SDL_Init, (Uint32 flags), (flags), -1)
SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
SDL_FORWARD_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))
SDL_FORWARD_VOID(SDL_Quit, (void), ())
SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)

// The window and its GL context.
SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags), nullptr)
SDL_FORWARD_VOID(SDL_DestroyWindow, (SDL_Window * window), (window))
SDL_FORWARD_VOID(SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
SDL_FORWARD(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode), -1)
SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
SDL_FORWARD_VOID(SDL_GL_DeleteContext, (SDL_GLContext context), (context))
SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
SDL_FORWARD_VOID(SDL_GL_SwapWindow, (SDL_Window * window), (window))
SDL_FORWARD_VOID(SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))

// Events.
SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)

// Sound.
SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
            (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes),
            (device, iscapture, desired, obtained, allowed_changes), 0)
SDL_FORWARD_VOID(SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
SDL_FORWARD_VOID(SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))

// Game pads, and the virtual ones the tests attach.
SDL_FORWARD(int, SDL_NumJoysticks, (void), (), 0)
SDL_FORWARD(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index), SDL_FALSE)
SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
SDL_FORWARD_VOID(SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))
SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller), (gamecontroller), nullptr)
SDL_FORWARD(int, SDL_GameControllerRumble,
            (SDL_GameController * gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble, Uint32 duration_ms),
            (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms), -1)
SDL_FORWARD_VOID(SDL_GameControllerUpdate, (void), ())
SDL_FORWARD(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index), nullptr)
SDL_FORWARD_VOID(SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)
SDL_FORWARD(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index), -1)
SDL_FORWARD(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc* desc), (desc), -1)
SDL_FORWARD(int, SDL_JoystickDetachVirtual, (int device_index), (device_index), -1)
SDL_FORWARD(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value), (joystick, axis, value), -1)
SDL_FORWARD(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value), (joystick, button, value), -1)
