# The browser build (emcmake, driven by tools/web/build). The modules are the same as the native
# build's; here their dependencies are the WebAssembly builds of SDL2, Bullet and libcrypto kept
# in BUZZCUT_WEB_PREFIX, the header-only libraries come from the Debian packages, and GL is the
# browser's WebGL 2, so the names the modules link stand for those.
set(BUZZCUT_WEB_PREFIX "" CACHE PATH "where tools/web/build installed the web builds of the libraries")
if(NOT BUZZCUT_WEB_PREFIX OR NOT EXISTS "${BUZZCUT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "BUZZCUT_WEB_PREFIX must hold the web libraries; build with tools/web/build")
endif()
set(_p "${BUZZCUT_WEB_PREFIX}")

# Only the header-only Debian libraries are visible from the host's include folder: a folder of
# links to them keeps every other host header out of the WebAssembly build.
set(_host "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_host}")
foreach(h glm nlohmann CLI stb)
  if(NOT EXISTS "${_host}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${_host}/${h}" SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_host}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_host}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${_host}")

add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION "${_p}/lib/libcrypto.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${_p}/include")

set(BULLET_INCLUDE_DIRS "${_p}/include/bullet")
set(BULLET_LIBRARIES "${_p}/lib/libBulletDynamics.a" "${_p}/lib/libBulletCollision.a" "${_p}/lib/libLinearMath.a")

add_library(buzzcut::sdl STATIC IMPORTED)
set_target_properties(buzzcut::sdl PROPERTIES IMPORTED_LOCATION "${_p}/lib/libSDL2.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${_p}/include;${_p}/include/SDL2")
# WebGL 2 is reached through emscripten's GLES 3 headers; there is nothing to load.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
# A browser has no font configuration; the UI font is packed into the page's data.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)

# Emscripten 3.1.6's C++ library has coroutines only under <experimental/coroutine>; a header of
# ours gives them their standard names.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/tools/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# How the page is optimised, compiling and linking alike (tools/web/build chooses; the link must
# have it too, or emscripten leaves the WebAssembly and its JavaScript unoptimised).
set(BUZZCUT_WEB_OPT "" CACHE STRING "optimisation flags for compiling and linking the page")
separate_arguments(_opt UNIX_COMMAND "${BUZZCUT_WEB_OPT}")
add_compile_options(${_opt})
add_link_options(${_opt})

# C++ exceptions are thrown by the JSON parser and caught where a save or preference is read.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

set(BUZZCUT_WEB_SHELL "${CMAKE_SOURCE_DIR}/tools/web/shell.html")
set(BUZZCUT_WEB_FONTS "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The file packed there: tools/web/build gives a subset of the font with only the glyphs the
# renderer draws (ASCII and Latin-1, their kerning kept), a thirtieth of its size.
set(BUZZCUT_WEB_FONT_FILE "${BUZZCUT_WEB_FONTS}" CACHE FILEPATH "the font file packed as the UI font")

# The page: buzzcut.js, buzzcut.wasm and buzzcut.data (the font at the path the renderer looks
# in), with index.html made from the shell.
function(buzzcut_web_app)
  add_executable(buzzcut app/WebMain.cpp app/Headless.cpp app/Run.cpp app/SdlInput.cpp app/Recorder.cpp)
  target_link_libraries(buzzcut PRIVATE content engine_gl engine_pad buzzcut::sdl)
  buzzcut_warnings(buzzcut)
  set(_pre " --preload-file ${BUZZCUT_WEB_FONT_FILE}@${BUZZCUT_WEB_FONTS}")
  set_target_properties(buzzcut PROPERTIES SUFFIX ".js" LINK_DEPENDS "${BUZZCUT_WEB_SHELL};${BUZZCUT_WEB_FONT_FILE}")
  target_link_options(buzzcut PRIVATE
    -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sEXPORTED_FUNCTIONS=_main,_buzzcut_back,_buzzcut_set_paused,_buzzcut_audio_unlock,_buzzcut_print_dump,_buzzcut_print_stats,_buzzcut_replay_file
    -sEXPORTED_RUNTIME_METHODS=ccall,FS,addRunDependency,removeRunDependency
    # SDL's audio calls these from its JavaScript; emscripten leaves them out unless asked.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/library-funcs.json"
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sENVIRONMENT=web
    "SHELL:${_pre}")
  add_custom_command(TARGET buzzcut POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${BUZZCUT_WEB_SHELL}" "$<TARGET_FILE_DIR:buzzcut>/index.html")
endfunction()
