function(neria_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${NERIA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
      $<$<BOOL:${NERIA_WERROR}>:-Werror>)
    # GCC 12 reports std::string copies at -O3 as overlapping (a known false
    # positive of its -Wrestrict).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()

# neria_layer(name SOURCES file.cpp... [DEPS ...]), called from src/<name>/:
# the static library neria_<name> of exactly the files listed. Files ending in
# _win.cpp build on Windows only, _posix.cpp everywhere else. A .cpp in the
# folder that no list names stops the configuration, so a new file is never
# silently left out of the build.
function(neria_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  neria_sources_completes(${CMAKE_CURRENT_SOURCE_DIR} ${L_SOURCES})
  neria_sources_de_la_plateforme(sources ${L_SOURCES})
  add_library(neria_${name} STATIC ${sources})
  target_include_directories(neria_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(neria_${name} PUBLIC Threads::Threads ${L_DEPS})
  neria_warnings(neria_${name})
endfunction()

# The listed sources that build on this platform, in `out`.
function(neria_sources_de_la_plateforme out)
  set(sources ${ARGN})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Fails when `dossier` (and its sub-folders) holds a .cpp that is not listed.
function(neria_sources_completes dossier)
  file(GLOB_RECURSE presents CONFIGURE_DEPENDS RELATIVE ${dossier} ${dossier}/*.cpp)
  foreach(f ${presents})
    if(NOT f IN_LIST ARGN)
      message(FATAL_ERROR "${dossier}/${f} is in no source list: add it to ${dossier}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
