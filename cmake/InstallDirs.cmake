# Where `cmake --install` puts things, and where the installed window looks
# for its sign-in module, relative to the folder that holds it, so a staging
# folder works as well as the final prefix. The pictures go where the program
# looks for them (core/app_paths.h: beside it, or ../share/neria/images).
include(GNUInstallDirs)
if(WIN32)
  # One folder: the programs, with their pictures beside them.
  set(NERIA_INSTALL_BINDIR .)
  set(NERIA_INSTALL_FICHIERS .)
  set(NERIA_INSTALL_MODULES .)
else()
  set(NERIA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(NERIA_INSTALL_FICHIERS ${CMAKE_INSTALL_DATADIR}/neria)
  set(NERIA_INSTALL_MODULES ${CMAKE_INSTALL_LIBDIR}/neria)
endif()
file(RELATIVE_PATH NERIA_MODULES_DEPUIS_BIN /racine/${NERIA_INSTALL_BINDIR} /racine/${NERIA_INSTALL_MODULES})
if(NERIA_MODULES_DEPUIS_BIN STREQUAL "")
  set(NERIA_MODULES_DEPUIS_BIN .)
endif()

# The desktop entry, icon and metainfo share one reverse-DNS id.
set(NERIA_APP_ID io.github.neria.Neria)
