# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which std::thread needs). The third-party libraries come from one prefix:
# NERIA_WINDOWS_PREFIX (cache or environment variable), which scripts/windows fills.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_AR ${_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT NERIA_WINDOWS_PREFIX AND DEFINED ENV{NERIA_WINDOWS_PREFIX})
  set(NERIA_WINDOWS_PREFIX "$ENV{NERIA_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NERIA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet} ${NERIA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NERIA_WINDOWS_PREFIX)
  # pkg-config must see the Windows libraries only, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${NERIA_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Without -static every program needs libstdc++-6.dll and libwinpthread-1.dll
# beside it (Wine exits with 53 when they are missing).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs run under Wine (test discovery, ctest), through a wrapper
# that tries again a test listing Wine failed to start.
find_program(NERIA_WINE wine)
if(NERIA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-essai)
endif()
