# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads) and runs the results
# under wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCORVA_WINDOWS_PREFIXES="<ISA-L prefix>;<GoogleTest prefix>;..."
# scripts/test-windows.sh prepares those prefixes and runs the whole thing.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVA_MINGW_TRIPLET}-windres)

# Libraries and headers built for Windows live in their own prefixes; the Linux ones under /usr
# must never be picked up (glibc's headers would shadow mingw's).
set(CORVA_WINDOWS_PREFIXES "" CACHE STRING "Folders holding libraries built for Windows (include/, lib/)")
set(CMAKE_FIND_ROOT_PATH /usr/${CORVA_MINGW_TRIPLET} ${CORVA_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVA_WINDOWS_PREFIXES CORVA_WINEPREFIX)

# The C runtime's own printf knows no %zu; mingw's standard-conforming one does.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# The GCC runtime and winpthreads linked in: the .exe needs only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the .exe files under wine, in one prefix for the whole build
# folder, so that wine sets it up once.
set(CORVA_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the tests run in")
# Without wine the programs still build; only running them here needs it.
find_program(CORVA_WINE NAMES wine)
if(CORVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CORVA_WINEPREFIX} WINEDEBUG=-all ${CORVA_WINE})
endif()
