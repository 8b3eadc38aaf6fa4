# Dear ImGui with its SDL2 and OpenGL 3 (WebGL 2 under emscripten) backends as a static library
# for the web build (copied into the unpacked Debian source by scripts/build-web-deps.sh).
cmake_minimum_required(VERSION 3.20)
project(imgui CXX)
set(CMAKE_CXX_STANDARD 17)
add_library(imgui STATIC imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp
  backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp)
target_include_directories(imgui PRIVATE . backends ${SDL2_PREFIX}/include/SDL2)
install(TARGETS imgui ARCHIVE DESTINATION lib)
install(FILES imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h
  DESTINATION include/imgui)
install(FILES backends/imgui_impl_sdl.h backends/imgui_impl_opengl3.h
  backends/imgui_impl_opengl3_loader.h DESTINATION include/imgui/backends)
