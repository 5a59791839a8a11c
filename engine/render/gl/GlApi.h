#pragma once
// The GL entry points: loaded through libepoxy on the desktop; in the browser they are WebGL 2,
// reached through emscripten's GLES 3 headers with nothing to load.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
