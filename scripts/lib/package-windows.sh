# The Windows installer (sourced by scripts/package): neria.exe and
# neria-cli.exe of the packaged build, cross-compiled with the static Qt for
# mingw that scripts/windows-qt keeps, in one NSIS installer; then tried in a
# new Wine prefix as a user would: silent install, the program from its
# Start-menu shortcut, the terminal chat, silent uninstall.

BUILD_WIN="$ROOT/build/windows-package"
# shellcheck source=wine-fenetre.sh
. "$ROOT/scripts/lib/wine-fenetre.sh"

construire_installeur() {
  local qt prefix="$ROOT/build/windows-deps/prefix" version stage="$BUILD_WIN/stage"
  installer_paquets nsis imagemagick xvfb xdotool
  # The third-party libraries for Windows, then Qt (built once, kept).
  "$ROOT/scripts/windows" --libraries
  qt="$("$ROOT/scripts/windows-qt")"
  etape "cross-compiling the packaged neria.exe and neria-cli.exe with Qt from $qt"
  "$qt/bin/qt-cmake" -S "$ROOT" -B "$BUILD_WIN" -G Ninja -DNERIA_WINDOWS_PREFIX="$prefix" -DNERIA_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Release -DNERIA_PACKAGED=ON -DNERIA_BUILD_TESTS=OFF -DNERIA_BUILD_BENCH=OFF \
    >"$BUILD_WIN.configure.log" 2>&1 || { cat "$BUILD_WIN.configure.log"; return 1; }
  cmake --build "$BUILD_WIN" -j "$JOBS" --target neria neria-cli
  rm -rf "$stage"
  cmake --install "$BUILD_WIN" --prefix "$stage" --strip >/dev/null
  version="$(version_de "$BUILD_WIN")"
  # The icon of the installer, the shortcut and the installed programs' entry.
  convert "$ROOT/images/neria-original.png" -define icon:auto-resize=256,64,48,32,16 "$BUILD_WIN/neria.ico"
  INSTALLEUR="$BUILD_WIN/Neria-Setup-$version-x64.exe"
  rm -f "$INSTALLEUR"
  makensis -V2 -DVERSION="$version" -DSOURCE="$stage" -DICONE="$BUILD_WIN/neria.ico" -DSORTIE="$INSTALLEUR" \
    "$ROOT/packaging/neria.nsi"
  etape "$(basename "$INSTALLEUR"): $(du -k "$INSTALLEUR" | cut -f1) kB (programs: neria.exe $(du -k "$stage/neria.exe" | cut -f1) kB, neria-cli.exe $(du -k "$stage/neria-cli.exe" | cut -f1) kB)"
}

# Windows paths of this prefix's user folders, as a Unix path.
dossier_wine() { winepath -u "$(wine cmd /c "echo $1" 2>/dev/null </dev/null | tr -d '\r')" 2>/dev/null; }

essayer_installeur() {
  local t="$BUILD_WIN/essai" ecran xvfb rc=0
  rm -rf "$t"
  mkdir -p "$t"
  ecran="$(ecran_libre)"
  Xvfb "$ecran" -screen 0 1600x900x24 -nolisten tcp -noreset >"$t/xvfb.log" 2>&1 &
  xvfb=$!
  (
    export DISPLAY="$ecran" WINEPREFIX="$t/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset MIMO_API_KEY MIMO_API_BASE NERIA_SOURCE_DIR
    trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
    preparer_prefixe_wine "$t"
    local programmes menu donnees cle wid
    programmes="$(dossier_wine '%LOCALAPPDATA%')/Programs/Neria"
    donnees="$(dossier_wine '%LOCALAPPDATA%')/Neria"
    menu="$(dossier_wine '%APPDATA%')/Microsoft/Windows/Start Menu/Programs"
    cle='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Neria'

    etape "silent install: $(basename "$INSTALLEUR") /S"
    wine "$INSTALLEUR" /S </dev/null >"$t/install.log" 2>&1
    wineserver -w
    [ -f "$programmes/neria.exe" ] && [ -f "$programmes/neria-cli.exe" ] && [ -f "$programmes/images/neria-original.png" ] ||
      { echo "package: the program is not in $programmes" >&2; exit 1; }
    [ -f "$menu/Neria.lnk" ] || { echo "package: no Start-menu entry Neria" >&2; exit 1; }
    wine reg query "$cle" </dev/null 2>/dev/null | tr -d '\r' | grep -E "DisplayName|DisplayVersion|Publisher|UninstallString" |
      sed 's/^ */  /' | tee "$t/uninstall-key.txt"
    grep -q "DisplayVersion.*$(version_de "$BUILD_WIN")" "$t/uninstall-key.txt" ||
      { echo "package: the installed programs' entry has no version" >&2; exit 1; }
    (cd "$programmes" && find . -type f | sort | sed 's/^/  installed: /')

    etape "neria.exe from its Start-menu shortcut"
    wine start /unix "$menu/Neria.lnk" </dev/null >"$t/neria.log" 2>&1
    wid="$(attendre_fenetre '^NERIA — Assistant IA$' 120)" ||
      { import -window root "$t/neria-installe.png" 2>/dev/null; echo "package: no window titled \"NERIA — Assistant IA\"" >&2; exit 1; }
    etape "window \"$(xdotool getwindowname "$wid")\" is up; typing a message"
    preparer_la_saisie "$wid"
    taper "qui es tu"
    attendre_texte "Ton assistant IA" "$donnees/data" 40 || { echo "package: the installed window did not answer" >&2; exit 1; }
    sleep 1
    import -window root "$BUILD_WIN/neria-installe.png"
    etape "answered; screenshot: $BUILD_WIN/neria-installe.png"
    wineserver -k || true
    sleep 1

    etape "neria-cli.exe -m \"note Zoé\", a key in the data folder's .env"
    printf 'MIMO_API_KEY=sk-essai-du-paquet-0123456789\r\n' >"$donnees/.env"
    wine "$programmes/neria-cli.exe" -m "note Zoé" </dev/null 2>"$t/cli.err" | tr -d '\r' | tee "$t/cli.out"
    grep -q "Clé API chargée" "$donnees/data/security.log" ||
      { echo "package: the key of %LOCALAPPDATA%\\Neria\\.env was not read" >&2; exit 1; }
    # notes.txt is in the system's code page (1252 here).
    iconv -f CP1252 -t UTF-8 "$donnees/data/notes.txt" | tr -d '\r' | grep -q "Zoé" ||
      { echo "package: the note was not written in $donnees/data/notes.txt" >&2; exit 1; }
    etape "the note is in %LOCALAPPDATA%\\Neria\\data\\notes.txt"

    etape "silent uninstall"
    wine "$programmes/Desinstaller Neria.exe" /S </dev/null >"$t/uninstall.log" 2>&1
    wineserver -w
    if [ -e "$programmes" ]; then
      find "$programmes" | sed 's/^/  left: /' >&2
      echo "package: the uninstaller left program files" >&2
      exit 1
    fi
    [ ! -e "$menu/Neria.lnk" ] || { echo "package: the Start-menu entry is left" >&2; exit 1; }
    if wine reg query "$cle" </dev/null >/dev/null 2>&1; then
      echo "package: the installed programs' entry is left" >&2
      exit 1
    fi
    [ -f "$donnees/data/notes.txt" ] || { echo "package: the uninstaller removed the user's data" >&2; exit 1; }
    etape "uninstalled: no program file, shortcut or entry left; the data folder is kept"
  ) || rc=$?
  kill "$xvfb" 2>/dev/null || true
  return $rc
}

paquet_windows() {
  local debut=$SECONDS
  construire_installeur
  essayer_installeur
  etape "windows installer done in $((SECONDS - debut)) s"
}
