# The Windows build (cmake/mingw-w64-x86_64.cmake, preset "windows"): the toolkit-free core with
# WinINet and Win32 in place of libcurl and POSIX, one static program, tests run under Wine.
set(MIAOHUI_BUILD_APP OFF CACHE BOOL "The Qt front end is not part of the Windows build" FORCE)
set(MIAOHUI_BUILD_BENCH OFF CACHE BOOL "The benchmarks are not part of the Windows build" FORCE)

# Static archives only: a found import library (libz.dll.a) would tie the program to a DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# libjpeg-turbo and libpng, built once from Debian's source packages into the build folder.
set(MIAOHUI_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/windows-deps")
if(NOT EXISTS "${MIAOHUI_WINDOWS_DEPS}/.built")
  message(STATUS "Building static libjpeg-turbo and libpng for Windows (once, into ${MIAOHUI_WINDOWS_DEPS})")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows-deps" "${MIAOHUI_WINDOWS_DEPS}"
                  RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps failed (${deps_status})")
  endif()
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${MIAOHUI_WINDOWS_DEPS}")

# The W functions everywhere; Windows 7 and later.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

# GoogleTest for mingw, compiled from the sources that Debian's libgtest-dev installs.
if(MIAOHUI_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()

  # stb_image, the decoder tests' reference (header-only C from libstb-dev): its own folder is
  # made visible, not the build machine's whole /usr/include.
  if(EXISTS /usr/include/stb/stb_image.h AND NOT STB_INCLUDE_DIR)
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/stb-include")
    file(CREATE_LINK /usr/include/stb "${CMAKE_BINARY_DIR}/stb-include/stb" SYMBOLIC)
    set(STB_INCLUDE_DIR "${CMAKE_BINARY_DIR}/stb-include" CACHE PATH "stb headers" FORCE)
  endif()
endif()
