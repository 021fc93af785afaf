# The browser build's set-up, before the modules: Debian's header-only libraries reached through a
# folder of links (the toolchain looks only in Emscripten's own system root, and /usr/include as
# a whole would bring the host's C library), stand-ins for the desktop's system-library targets,
# and the flags every web object is compiled with.

set(QV_WEB_GLUE ${CMAKE_BINARY_DIR}/glue)
file(MAKE_DIRECTORY ${QV_WEB_GLUE})
foreach(_lib IN ITEMS glm nlohmann stb)
  if(NOT EXISTS /usr/include/${_lib})
    message(FATAL_ERROR "/usr/include/${_lib} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${_lib} ${QV_WEB_GLUE}/${_lib} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${QV_WEB_GLUE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${QV_WEB_GLUE})
# libcurl, ICU and libuuid have no place here: the browser's fetch, Intl and crypto stand in.
foreach(_target IN ITEMS CURL::libcurl ICU::uc ICU::i18n PkgConfig::UUID)
  add_library(${_target} INTERFACE IMPORTED)
endforeach()

# Sources whose work the browser does (see src/platform/web and src/app/HostPlatform.h).
set(QV_DESKTOP_ONLY_SOURCES
    "src/platform/http/CurlHttpClient\\.cpp$|src/platform/device/IcuRegionNames\\.cpp$|src/platform/device/MachineFacts\\.cpp$|src/app/DesktopRunner\\.cpp$")

# C++20 coroutines through the compatibility header (their symmetric transfer needs WebAssembly's
# tail calls); exceptions are part of the code's contracts.
set(QV_WEB_EXCEPTIONS "-fexceptions" CACHE STRING "How the browser build throws: -fexceptions or -fwasm-exceptions")
add_compile_options("SHELL:-isystem ${CMAKE_SOURCE_DIR}/cmake/web/include" ${QV_WEB_EXCEPTIONS}
                    -Wno-deprecated-experimental-coroutine -mtail-call)
add_link_options(${QV_WEB_EXCEPTIONS} -mtail-call)
