function(neria_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${NERIA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${NERIA_WERROR}>:-Werror>)
    # GCC 12 reports std::string copies at -O3 as overlapping (a known false
    # positive of its -Wrestrict).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()

# neria_layer(name [DEPS ...]): a static library of src/<name>/*.cpp.
# Files ending in _win.cpp build on Windows only, _posix.cpp everywhere else.
# The core layer's library is neria_core_base; neria_core is the whole core.
function(neria_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  if(name STREQUAL "core")
    set(target neria_core_base)
  else()
    set(target neria_${name})
  endif()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC Threads::Threads ${L_DEPS})
  neria_warnings(${target})
endfunction()
