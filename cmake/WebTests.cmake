# The browser build's test program: the tests of src/platform/web (tests/platform/web), compiled
# with GoogleTest's sources into test_engine_web.{js,wasm} and run in headless Chromium by
# tests/web/run-wasm-test.mjs against the Node loopback peer (tests/web/http-peer.mjs).
#   cmake --build --preset web --target test_engine_web
#   ctest --test-dir build/web-cmake        (or: cmake --build --preset web --target check-web)
#   node tests/web/run-wasm-test.mjs build/web/tests/test_engine_web.js [--gtest_filter=...]

option(QV_WEB_TESTS "Build the browser test program" ON)
if(NOT QV_WEB_TESTS)
  return()
endif()
# Asyncify, which lets the tests wait for the browser, rewrites JavaScript-based exceptions only.
if(NOT QV_WEB_EXCEPTIONS STREQUAL "-fexceptions")
  message(STATUS "test_engine_web needs QV_WEB_EXCEPTIONS=-fexceptions; not built")
  return()
endif()

set(QV_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources (libgtest-dev)")
if(NOT EXISTS ${QV_GTEST_SOURCES}/googletest/src/gtest-all.cc)
  message(FATAL_ERROR "${QV_GTEST_SOURCES} has no GoogleTest sources: run scripts/install-deps.sh")
endif()
# Third-party code: compiled without our warnings.
add_library(qv_web_gtest STATIC ${QV_GTEST_SOURCES}/googletest/src/gtest-all.cc
                                ${QV_GTEST_SOURCES}/googlemock/src/gmock-all.cc)
target_include_directories(qv_web_gtest SYSTEM PUBLIC
  ${QV_GTEST_SOURCES}/googletest/include ${QV_GTEST_SOURCES}/googlemock/include)
target_include_directories(qv_web_gtest PRIVATE
  ${QV_GTEST_SOURCES}/googletest ${QV_GTEST_SOURCES}/googlemock)
# Asyncify cannot rewrite WebAssembly tail calls, which the rest of the browser build is compiled
# with (for the coroutines): everything in this program is compiled without them.
set(QV_WEB_NO_TAIL_CALL -mno-tail-call)
target_compile_options(qv_web_gtest PRIVATE -w ${QV_WEB_NO_TAIL_CALL})

# So the browser pieces under test, and the little of the engine they use (the files' change
# observer, UUIDs, the requests' common part, input sampling, the letterbox), are compiled once
# more for this program.
file(GLOB QV_WEB_PIECES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
add_library(qv_web_pieces_for_tests STATIC ${QV_WEB_PIECES}
            ${CMAKE_SOURCE_DIR}/src/platform/device/Uuid.cpp
            ${CMAKE_SOURCE_DIR}/src/platform/http/HttpRequestBase.cpp
            ${CMAKE_SOURCE_DIR}/src/platform/core/Files.cpp
            ${CMAKE_SOURCE_DIR}/src/platform/core/Input.cpp
            ${CMAKE_SOURCE_DIR}/src/platform/core/ScriptedInputSource.cpp
            ${CMAKE_SOURCE_DIR}/src/platform/draw/Letterbox.cpp)
target_include_directories(qv_web_pieces_for_tests PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qv_web_pieces_for_tests PRIVATE ${QV_WARNINGS} ${QV_WEB_NO_TAIL_CALL})
target_link_libraries(qv_web_pieces_for_tests PUBLIC glm::glm nlohmann_json::nlohmann_json)

file(GLOB QV_WEB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/web/*.cpp)
add_executable(test_engine_web ${QV_WEB_TEST_SOURCES})
target_include_directories(test_engine_web PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# EM_JS / EM_ASM blocks name their arguments $0, $1...
target_compile_options(test_engine_web PRIVATE ${QV_WARNINGS} -Wno-dollar-in-identifier-extension
                       ${QV_WEB_NO_TAIL_CALL})
target_link_libraries(test_engine_web PRIVATE qv_web_pieces_for_tests qv_web_gtest)
# Beside the page, where scripts/test-web.sh looks for it.
set_target_properties(test_engine_web PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_WEB_OUT}/tests)
# Fetch answers and storage callbacks arrive only when the browser runs again: the tests wait in
# emscripten_sleep, which asyncify makes possible anywhere in the call stack.
target_link_options(test_engine_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js ${QV_WEB_NO_TAIL_CALL})

find_program(QV_NODE node)
set(QV_WEB_RUNNER ${CMAKE_SOURCE_DIR}/tests/web/run-wasm-test.mjs)
if(QV_NODE)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/tests/web/node_modules/puppeteer-core)
    message(WARNING "test_engine_web runs through puppeteer-core: cd tests/web && npm ci")
  endif()
  enable_testing()
  add_test(NAME test_engine_web
           COMMAND ${QV_NODE} ${QV_WEB_RUNNER} $<TARGET_FILE:test_engine_web>)
  set_tests_properties(test_engine_web PROPERTIES TIMEOUT 600)
  add_custom_target(check-web
    COMMAND ${QV_NODE} ${QV_WEB_RUNNER} $<TARGET_FILE:test_engine_web>
    DEPENDS test_engine_web USES_TERMINAL VERBATIM)
endif()
