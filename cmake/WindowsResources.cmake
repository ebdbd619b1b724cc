# Windows resources of a program: the icon (from the orb's portrait, 16 to
# 256 px), version information from project()'s version, and a manifest
# (per-monitor DPI awareness v2, UTF-8 as the active code page, common
# controls 6). scripts/lib/ressources-windows.sh checks the built files.
#   neria_ressources_windows(target "Description en français")

set(NERIA_EDITEUR "The Neria developers")  # as CPACK_PACKAGE_VENDOR and the installer
find_program(NERIA_MAGICK_ICO NAMES magick convert REQUIRED)

set(NERIA_ICONE_WINDOWS ${CMAKE_BINARY_DIR}/ressources/neria.ico)
add_custom_command(OUTPUT ${NERIA_ICONE_WINDOWS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/ressources
  COMMAND ${NERIA_MAGICK_ICO} ${PROJECT_SOURCE_DIR}/images/neria-original.png -filter Lanczos
          -define icon:auto-resize=256,128,64,48,32,24,16 ${NERIA_ICONE_WINDOWS}
  DEPENDS ${PROJECT_SOURCE_DIR}/images/neria-original.png VERBATIM)
add_custom_target(neria_icone_windows DEPENDS ${NERIA_ICONE_WINDOWS})

function(neria_ressources_windows target description)
  set(NERIA_RC_NOM ${target})
  set(NERIA_RC_FICHIER ${target}.exe)
  set(NERIA_RC_DESCRIPTION "${description}")
  set(dossier ${CMAKE_BINARY_DIR}/ressources/${target})
  set(NERIA_RC_MANIFESTE ${dossier}/${target}.manifest)
  set(NERIA_RC_ICONE ${NERIA_ICONE_WINDOWS})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programme.manifest.in ${NERIA_RC_MANIFESTE} @ONLY)
  set(rc ${dossier}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programme.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The French texts are UTF-8.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "--codepage=65001"
                              OBJECT_DEPENDS "${NERIA_RC_MANIFESTE};${NERIA_ICONE_WINDOWS}")
  add_dependencies(${target} neria_icone_windows)
endfunction()
