# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build/x --toolchain cmake/toolchain-mingw-w64-x86_64.cmake
#
# The -posix compilers give std::thread and std::mutex (on winpthreads). -static
# puts libstdc++, libgcc and winpthreads inside the .exe, so it needs no DLL
# beyond those of Windows itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_circad2ipc_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_circad2ipc_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_circad2ipc_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_circad2ipc_triple}-windres)

# Libraries and headers come from the MinGW-w64 tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_circad2ipc_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs run under Wine, through a wrapper that keeps Wine quiet and in
# a prefix of its own. Without Wine the programs build but ctest cannot run them.
find_program(CIRCAD2IPC_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(CIRCAD2IPC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
