# The browser build's libraries above the engine and the page itself (included by the top-level
# CMakeLists.txt in place of the desktop's front end, tests, tools and benchmarks).

set(QV_STB_INCLUDE_DIR ${QV_WEB_GLUE}/stb)
qv_module(engine_draw DIRS src/platform/draw DEPS engine_core engine_render engine_ui)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/draw/StbImplementation.cpp
                            PROPERTIES COMPILE_OPTIONS -w)
target_include_directories(engine_draw SYSTEM PUBLIC ${QV_STB_INCLUDE_DIR})
# WebGL 2 is OpenGL ES 3.0: the renderers compile against Emscripten's GLES3 headers.
qv_module(engine_gl DIRS src/platform/gl DEPS engine_draw)
target_link_options(engine_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Emscripten's OpenAL, over WebAudio.
add_library(qv_web_openal INTERFACE)
target_link_options(qv_web_openal INTERFACE -lopenal)
qv_module(engine_openal DIRS src/platform/openal DEPS engine_audio qv_web_openal)
# The browser's pieces: fetch, Intl, navigator, IndexedDB, the page's input.
qv_module(engine_web DIRS src/platform/web DEPS engine_core engine_json engine_http engine_device)
target_link_options(engine_web INTERFACE -lidbfs.js)

qv_module(qv_basekit  DIRS src/kits/basekit  DEPS ${QV_ENGINE})
qv_module(qv_eventkit DIRS src/kits/eventkit DEPS qv_basekit)
qv_module(qv_template DIRS src/template      DEPS qv_basekit qv_eventkit)
qv_module(qv_game DIRS src/game src/player src/enemies src/level src/ambiance src/ui DEPS qv_template)
qv_module(qv_app DIRS src/app DEPS qv_game engine_gl engine_openal engine_web)
# The page's file system holds the font at this path (packed with the assets below).
set(QV_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${QV_WEB_FONT})
  message(FATAL_ERROR "${QV_WEB_FONT} is missing: run scripts/install-deps.sh")
endif()
target_compile_definitions(qv_app PRIVATE QV_FONT_FILE="/fonts/DejaVuSans-Bold.ttf")

# The page: build/web/{index.html,quorvane.js,quorvane.wasm,quorvane.data}.
set(QV_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Folder of the page")
add_executable(quorvane ${CMAKE_SOURCE_DIR}/app/web/main.cpp)
target_compile_options(quorvane PRIVATE ${QV_WARNINGS})
target_link_libraries(quorvane PRIVATE qv_app)
set_target_properties(quorvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_WEB_OUT})
file(GLOB_RECURSE QV_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET quorvane APPEND PROPERTY LINK_DEPENDS
             ${QV_WEB_ASSETS} ${CMAKE_SOURCE_DIR}/app/web/pre.js)
target_link_options(quorvane PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString]"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${QV_WEB_FONT}@/fonts/DejaVuSans-Bold.ttf")
add_custom_command(TARGET quorvane POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/app/web/index.html
          ${QV_WEB_OUT}/index.html
  VERBATIM)

if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/WebTests.cmake)
  include(${CMAKE_SOURCE_DIR}/cmake/WebTests.cmake)
endif()
