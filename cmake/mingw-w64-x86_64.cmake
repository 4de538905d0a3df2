# Cross build for 64-bit Windows with Debian's mingw-w64: the posix thread model (the win32
# model has no std::thread or std::mutex), everything linked statically, so that a program
# needs no DLL beside Windows' own. Test programs run through Wine (scripts/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIAOHUI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIAOHUI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIAOHUI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIAOHUI_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw-w64 tree and from prefixes added to this list
# (the libraries built by scripts/windows-deps); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MIAOHUI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
