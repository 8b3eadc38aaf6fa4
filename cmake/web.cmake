# The web build's libraries and page (included by CMakeLists.txt under emscripten).
# BREACHLINE_WEB_DEPS is the cache scripts/build-web-deps.sh filled; its prefixes.txt names each
# library's folder (sdl2=..., bullet=..., recast=..., sqlite=..., imgui=...).
set(BREACHLINE_WEB_DEPS "$ENV{HOME}/.cache/breachline-web" CACHE PATH "Libraries built for the web")
if(NOT EXISTS ${BREACHLINE_WEB_DEPS}/prefixes.txt)
  message(FATAL_ERROR "no web libraries in ${BREACHLINE_WEB_DEPS}; run scripts/build-web-deps.sh")
endif()
file(STRINGS ${BREACHLINE_WEB_DEPS}/prefixes.txt prefix_lines)
foreach(line ${prefix_lines})
  if(line MATCHES "^([a-z0-9]+)=(.+)$")
    set(web_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()

# web_library(TARGET INCLUDE_DIR LIBRARY...): a library from the cache as an imported target.
function(web_library target include)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
web_library(PkgConfig::SDL2 ${web_sdl2}/include/SDL2 ${web_sdl2}/lib/libSDL2.a)
web_library(PkgConfig::BULLET ${web_bullet}/include/bullet
  ${web_bullet}/lib/libBulletDynamics.a ${web_bullet}/lib/libBulletCollision.a ${web_bullet}/lib/libLinearMath.a)
web_library(SQLite::SQLite3 ${web_sqlite}/include ${web_sqlite}/lib/libsqlite3.a)
web_library(PkgConfig::IMGUI "${web_imgui}/include/imgui;${web_imgui}/include/imgui/backends"
  ${web_imgui}/lib/libimgui.a ${web_sdl2}/lib/libSDL2.a)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)  # one thread in the page
set(RECAST_INCLUDE_DIR ${web_recast}/include/recastnavigation)
set(RECAST_LIBRARY ${web_recast}/lib/libRecast.a)
set(DETOUR_LIBRARY ${web_recast}/lib/libDetour.a)
set(DETOUR_CROWD_LIBRARY ${web_recast}/lib/libDetourCrowd.a)

# clang 14's library has the coroutine names only under std::experimental (platform/web/include
# brings them into std); its coroutines need WebAssembly tail calls.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/include)
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)
set(BREACHLINE_BENCH OFF)

# The page: the loader, the .wasm and the packed data (the font) beside an HTML shell of our own.
set(BREACHLINE_WEB_MEMORY_MB 256 CACHE STRING "The page's fixed memory in MiB")
set(BREACHLINE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "The UI font packed into the page")
function(breachline_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html)
  set(shell ${PROJECT_SOURCE_DIR}/web/shell.html)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell})
  target_link_options(${target} PRIVATE
    --shell-file ${shell}
    --preload-file ${BREACHLINE_WEB_FONT}@/fonts/DejaVuSans.ttf
    -lidbfs.js
    "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2"
    "SHELL:-s INITIAL_MEMORY=${BREACHLINE_WEB_MEMORY_MB}MB" "SHELL:-s ALLOW_MEMORY_GROWTH=0"
    "SHELL:-s TOTAL_STACK=8MB"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_breachline_console,_breachline_arena_benchmark,_breachline_heap_bytes"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,IDBFS,addRunDependency,removeRunDependency"
    "SHELL:-s ENVIRONMENT=web"
    # SDL's audio and window code call these from its inline JavaScript.
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.json"
    "SHELL:-s MINIFY_HTML=0")  # Debian's emcc 3.1.6 fails calling its HTML minifier
endfunction()
