# What `cmake --install` puts where (folders: InstallDirs.cmake), and the
# .deb that CPack makes of it (scripts/package deb). The Windows installer is
# made by NSIS from the same install (packaging/neria.nsi).

# ------------------------------------------------------------ the changelog
# CHANGELOG.md holds one "## VERSION (YYYY-MM-DD)" entry per release; the
# version of project() must have one, and the metainfo's releases, the man
# pages' date and the Debian changelog are made from it.
set(NERIA_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NERIA_CHANGELOG})
file(STRINGS ${NERIA_CHANGELOG} neria_lignes ENCODING UTF-8)
set(NERIA_RELEASES "")
set(neria_debian "")
set(neria_entree "")
set(neria_en_cours "")
macro(neria_fin_entree)
  if(neria_en_cours)
    string(APPEND neria_debian "${neria_entree}\n -- ${NERIA_MAINTENEUR}  ${neria_date_debian}\n\n")
  endif()
endmacro()
set(NERIA_MAINTENEUR "Neria maintainers <maintainers@users.noreply.c-seed-d0aed456.example>")
foreach(ligne IN LISTS neria_lignes)
  if(ligne MATCHES "^## ([0-9][0-9.]*) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
    neria_fin_entree()
    set(neria_en_cours ${CMAKE_MATCH_1})
    set(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    # The release's own day (TIMESTAMP only formats the present).
    execute_process(COMMAND date -u -R -d "${date} 12:00" OUTPUT_VARIABLE neria_date_debian
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(APPEND NERIA_RELEASES "    <release version=\"${neria_en_cours}\" date=\"${date}\"/>\n")
    if(neria_en_cours STREQUAL PROJECT_VERSION)
      set(NERIA_DATE_VERSION ${date})
    endif()
    set(neria_entree "neria (${neria_en_cours}) unstable; urgency=medium\n\n")
  elseif(neria_en_cours AND ligne MATCHES "^- (.*)$")
    string(APPEND neria_entree "  * ${CMAKE_MATCH_1}\n")
  elseif(neria_en_cours AND ligne MATCHES "^  +(.*)$")
    string(APPEND neria_entree "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
neria_fin_entree()
if(NOT NERIA_DATE_VERSION)
  message(FATAL_ERROR "CHANGELOG.md has no \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" entry for the version of project()")
endif()
string(STRIP "${NERIA_RELEASES}" NERIA_RELEASES)
set(NERIA_RELEASES "    ${NERIA_RELEASES}")

# -------------------------------------------------------------- the programs
install(TARGETS neria-cli RUNTIME DESTINATION ${NERIA_INSTALL_BINDIR})
if(TARGET neria)
  install(TARGETS neria RUNTIME DESTINATION ${NERIA_INSTALL_BINDIR})
endif()
if(TARGET neria_ecoute)
  install(TARGETS neria_ecoute LIBRARY DESTINATION ${NERIA_INSTALL_MODULES})
endif()
file(GLOB neria_images ${PROJECT_SOURCE_DIR}/images/*.png)
install(FILES ${neria_images} DESTINATION ${NERIA_INSTALL_FICHIERS}/images)

set(NERIA_PAQUET ${CMAKE_BINARY_DIR}/paquet)
if(WIN32)
  install(FILES ${NERIA_CHANGELOG} DESTINATION .)
  return()
endif()

# ------------------------------------------------- the desktop's own files
configure_file(${PROJECT_SOURCE_DIR}/packaging/neria.desktop.in ${NERIA_PAQUET}/${NERIA_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/neria.metainfo.xml.in
               ${NERIA_PAQUET}/${NERIA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${NERIA_PAQUET}/${NERIA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NERIA_PAQUET}/${NERIA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Compressed as Debian wants them: the best gzip, no name or time inside.
find_program(NERIA_GZIP gzip REQUIRED)
function(neria_gzip source cible)
  execute_process(COMMAND ${NERIA_GZIP} -9nc ${source} OUTPUT_FILE ${cible} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${rc}")
  endif()
endfunction()
foreach(page neria neria-cli)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.1.in ${NERIA_PAQUET}/${page}.1 @ONLY)
  neria_gzip(${NERIA_PAQUET}/${page}.1 ${NERIA_PAQUET}/${page}.1.gz)
  install(FILES ${NERIA_PAQUET}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
file(WRITE ${NERIA_PAQUET}/changelog "${neria_debian}")
neria_gzip(${NERIA_PAQUET}/changelog ${NERIA_PAQUET}/changelog.gz)
install(FILES ${NERIA_PAQUET}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/neria)

# The icon in the hicolor sizes, scaled from the orb portrait the window shows.
find_program(NERIA_MAGICK NAMES magick convert)
if(NERIA_MAGICK)
  set(icones "")
  foreach(taille 16 24 32 48 64 128 256)
    set(icone ${NERIA_PAQUET}/icons/${taille}x${taille}/${NERIA_APP_ID}.png)
    add_custom_command(OUTPUT ${icone}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIA_PAQUET}/icons/${taille}x${taille}
      COMMAND ${NERIA_MAGICK} ${PROJECT_SOURCE_DIR}/images/neria-original.png -filter Lanczos
              -resize ${taille}x${taille} -strip -define png:exclude-chunks=date,time PNG32:${icone}
      DEPENDS ${PROJECT_SOURCE_DIR}/images/neria-original.png VERBATIM)
    list(APPEND icones ${icone})
    install(FILES ${icone} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${taille}x${taille}/apps)
  endforeach()
  add_custom_target(neria_icones ALL DEPENDS ${icones})
else()
  message(WARNING "ImageMagick not found: the install has no icon (scripts/bootstrap installs it)")
endif()

# ------------------------------------------------------------------ the .deb
set(CPACK_PACKAGE_NAME neria)
set(CPACK_PACKAGE_VENDOR "The Neria developers")
set(CPACK_PACKAGE_CONTACT "${NERIA_MAINTENEUR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop personal assistant in French")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/neria/neria)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Neria answers typed or spoken messages on screen and aloud: local
commands (open a site, tell the time, take a note, list restaurants, back
up a folder), a table of short answers, then a remote language model when
a key is configured. The package holds the Qt window (neria) and a
terminal chat over the same engine (neria-cli).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Both programs open the libraries of NERIA_SONAMES_DIFFERES when first used
# (src/app/deferred/), so dpkg-shlibdeps never sees them: each soname gives
# the package that ships it and that package's own shlibs entry gives the
# dependency with its version, as dpkg-shlibdeps would have written it.
function(neria_dependance_du_soname soname sortie)
  if(NOT soname MATCHES "^(.+)\\.so\\.([0-9.]+)$")
    message(FATAL_ERROR "${soname}: not a soname of the form libNAME.so.N")
  endif()
  set(nom ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE trouve RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT trouve MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
    message(FATAL_ERROR "no installed package ships ${soname}: the .deb cannot name its dependency")
  endif()
  set(paquet ${CMAKE_MATCH_1})
  file(GLOB shlibs /var/lib/dpkg/info/${paquet}.shlibs)
  set(dependance "")
  if(shlibs)
    file(STRINGS ${shlibs} lignes REGEX "^${nom} ${version} ")
    if(lignes)
      list(GET lignes 0 ligne)
      string(REGEX REPLACE "^${nom} ${version} " "" dependance "${ligne}")
    endif()
  endif()
  if(NOT dependance)  # no shlibs entry: the package itself, unversioned
    string(REGEX REPLACE ":.*" "" dependance ${paquet})
  endif()
  set(${sortie} "${dependance}" PARENT_SCOPE)
endfunction()
set(NERIA_DEPENDANCES_DIFFEREES "")
if(NERIA_SONAMES_DIFFERES)
  find_program(NERIA_DPKG_QUERY dpkg-query)
endif()
if(NERIA_DPKG_QUERY)
  foreach(soname ${NERIA_SONAMES_DIFFERES})
    neria_dependance_du_soname(${soname} dependance)
    list(APPEND NERIA_DEPENDANCES_DIFFEREES "${dependance}")
  endforeach()
  list(REMOVE_DUPLICATES NERIA_DEPENDANCES_DIFFEREES)
endif()
# The WEBP plug-in is a Qt plug-in, opened by Qt itself.
list(APPEND NERIA_DEPENDANCES_DIFFEREES qt6-image-formats-plugins)
list(JOIN NERIA_DEPENDANCES_DIFFEREES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring, fonts-noto-color-emoji")
include(CPack)
