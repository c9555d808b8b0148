# The windowed game: SDL2 window and input, OpenGL 3.3 drawing, Dear ImGui
# for the on-screen interface.
#
# yw_window_core    GL-free pieces of the window (meshes, camera maths, what to
#                   draw and in which order, interface layout and shapes);
#                   unit-tested.
# yw_window         the window itself: SDL2 window, input and sound device,
#                   OpenGL scene drawing, the interface with ImGui, screenshots.
# yw_window_target  links yw_window into the game executable (RunWindow),
#                   and registers the screenshot smoke test and the benchmark.

find_package(OpenGL REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui stb)

set(YW_IMGUI_BACKENDS_DIR /usr/share/doc/libimgui-dev/examples/backends
    CACHE PATH "Folder holding imgui_impl_sdl.cpp")
set(YW_IMGUI_BACKEND_HEADERS /usr/include/imgui/backends
    CACHE PATH "Folder holding imgui_impl_sdl.h")

file(GLOB YW_WINDOW_CORE_SRC CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/window/core/*.cpp)
add_library(yw_window_core STATIC ${YW_WINDOW_CORE_SRC})
target_include_directories(yw_window_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(yw_window_core PUBLIC yw_platform PkgConfig::IMGUI)

# yw_window: the window, its input, the two renderers and the sound device.
file(GLOB YW_WINDOW_SRC CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/window/*.cpp
     ${PROJECT_SOURCE_DIR}/app/window/gl/*.cpp)
# ImGui's SDL backend takes the window's events; the interface's GL drawing
# is the game's own (app/window/gl/UiRenderer.cpp).
add_library(yw_imgui_backends STATIC
  ${YW_IMGUI_BACKENDS_DIR}/imgui_impl_sdl.cpp)
target_include_directories(yw_imgui_backends PUBLIC ${YW_IMGUI_BACKEND_HEADERS})
target_link_libraries(yw_imgui_backends PUBLIC PkgConfig::IMGUI PkgConfig::SDL2 ${CMAKE_DL_LIBS})
# Third-party sources: their warnings are not ours to fix.
target_compile_options(yw_imgui_backends PRIVATE -w)

add_library(yw_window STATIC ${YW_WINDOW_SRC})
target_link_libraries(yw_window PUBLIC yw_window_core yw_runner yw_imgui_backends OpenGL::GL)

function(yw_window_target target)
  target_link_libraries(${target} PRIVATE yw_window)
  target_compile_definitions(${target} PRIVATE YW_HAVE_WINDOW=1)

  # Tests and benchmarks are registered at the end of the top-level folder,
  # once testing is enabled and their executables exist.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _yw_window_tests ${target})")
endfunction()

# The unit tests see the window's core (its tests compile only with
# YW_HAVE_WINDOW_CORE). Smoke test: the game runs two seconds in a virtual X
# server and writes its last frame; a unit test reads the picture back.
function(_yw_window_tests target)
  # The window benchmark draws real frames (it is built empty without a window).
  if(TARGET window_bench)
    target_link_libraries(window_bench PRIVATE yw_window)
    target_compile_definitions(window_bench PRIVATE YW_HAVE_WINDOW=1)
  endif()
  if(NOT TARGET yw_tests)
    return()
  endif()
  # The screenshot check reads the PNG back with stb_image.
  target_link_libraries(yw_tests PRIVATE yw_window_core PkgConfig::IMGUI)
  target_compile_definitions(yw_tests PRIVATE YW_HAVE_WINDOW_CORE=1)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    message(STATUS "xvfb-run not found: the window smoke test is not registered")
    return()
  endif()
  set(shot ${PROJECT_BINARY_DIR}/window_smoke.png)
  add_test(NAME window.screenshot
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
            $<TARGET_FILE:${target}> --scene GameScene --new-store --store ${PROJECT_BINARY_DIR}/window_smoke.db
            --screenshot ${shot} --script ${PROJECT_SOURCE_DIR}/tests/app/window/smoke.txt
            --seconds 2)
  set_tests_properties(window.screenshot PROPERTIES FIXTURES_SETUP window_shot TIMEOUT 120)
  add_test(NAME window.screenshot_check
    COMMAND $<TARGET_FILE:yw_tests> --gtest_filter=WindowScreenshot.*)
  set_tests_properties(window.screenshot_check PROPERTIES
    FIXTURES_REQUIRED window_shot ENVIRONMENT "YW_SCREENSHOT=${shot}")
endfunction()
