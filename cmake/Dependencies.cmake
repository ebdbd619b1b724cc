find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
if(WIN32)
  # The Windows build takes these from vcpkg.
  find_package(portaudio CONFIG REQUIRED)
  find_package(FLAC CONFIG REQUIRED)
else()
  pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
  pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
  pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
  pkg_check_modules(LIBSECRET IMPORTED_TARGET libsecret-1)
  find_package(OpenSSL COMPONENTS Crypto)
  pkg_check_modules(XCB_XKB IMPORTED_TARGET xcb xcb-xkb)
endif()
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

# whisper.cpp, the built-in offline recognizer's engine: scripts/whisper builds
# it into a cache folder outside the tree and scripts/build passes its prefix.
# Without it the built-in recognizer says that this build lacks it.
set(NERIA_WHISPER_DIR "$ENV{NERIA_WHISPER_DIR}" CACHE PATH "Install prefix of whisper.cpp (from scripts/whisper)")
if(NERIA_WHISPER_DIR)
  find_package(ggml CONFIG REQUIRED PATHS ${NERIA_WHISPER_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_package(whisper CONFIG REQUIRED PATHS ${NERIA_WHISPER_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
