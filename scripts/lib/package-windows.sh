# The Windows installer (sourced by scripts/package): neria.exe and
# neria-cli.exe of the packaged build, cross-compiled with the static Qt for
# mingw that scripts/windows-qt keeps, in one NSIS installer; then tried in a
# new Wine prefix as a user would: silent install, the program from its
# Start-menu shortcut, the terminal chat, silent uninstall.

BUILD_WIN="$ROOT/build/windows-package"
# shellcheck source=wine-fenetre.sh
. "$ROOT/scripts/lib/wine-fenetre.sh"
# shellcheck source=ressources-windows.sh
. "$ROOT/scripts/lib/ressources-windows.sh"

construire_installeur() {
  local qt prefix="$ROOT/build/windows-deps/prefix" version stage="$BUILD_WIN/stage"
  installer_paquets nsis imagemagick xvfb xdotool icoutils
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
  etape "resources of the built programs"
  verifier_ressources_windows "$stage/neria.exe" "$version" "Neria — assistant personnel"
  verifier_ressources_windows "$stage/neria-cli.exe" "$version" "Neria — conversation dans le terminal"
  # The programs' own icon serves the installer, the shortcut and the
  # installed programs' entry.
  INSTALLEUR="$BUILD_WIN/Neria-Setup-$version-x64.exe"
  rm -f "$INSTALLEUR"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$stage" -DICONE="$BUILD_WIN/ressources/neria.ico" \
    -DSORTIE="$INSTALLEUR" "$ROOT/packaging/neria.nsi"
  etape "$(basename "$INSTALLEUR"): $(du -k "$INSTALLEUR" | cut -f1) kB (programs: neria.exe $(du -k "$stage/neria.exe" | cut -f1) kB, neria-cli.exe $(du -k "$stage/neria-cli.exe" | cut -f1) kB)"
}

# Whether window $1 is gone within 10 s.
fenetre_fermee() {
  for _ in $(seq 1 20); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.5
  done
  return 1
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
    local programmes menu donnees cle wid demarrage rc avant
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

    # Installing again over the running window: it is closed, the files
    # are replaced, and the installer says so with 0.
    etape "silent install while neria.exe runs"
    avant="$(stat -c %Z "$programmes/neria.exe")"
    sleep 1.1  # a rewrite then shows in the change time
    rc=0
    wine "$INSTALLEUR" /S </dev/null >"$t/install-2.log" 2>&1 || rc=$?
    [ "$rc" = 0 ] || { echo "package: the installer over a running Neria ended with $rc" >&2; exit 1; }
    fenetre_fermee "$wid" || { echo "package: the installer left Neria running" >&2; exit 1; }
    [ "$(stat -c %Z "$programmes/neria.exe")" != "$avant" ] && cmp -s "$programmes/neria.exe" "$BUILD_WIN/stage/neria.exe" ||
      { echo "package: neria.exe was not replaced" >&2; exit 1; }
    etape "the installer closed the running window and ended with 0"
    wineserver -k || true
    sleep 1

    etape "neria-cli.exe -m \"note Zoé\", a key in the data folder's .env"
    printf 'MIMO_API_KEY=sk-essai-du-paquet-0123456789\r\n' >"$donnees/.env"
    printf 'R\xe9union lundi 9 h\r\n' >"$donnees/data/notes.txt"
    wine "$programmes/neria-cli.exe" -m "note Zoé" </dev/null 2>"$t/cli.err" | tr -d '\r' | tee "$t/cli.out"
    grep -q "Clé API chargée" "$donnees/data/security.log" ||
      { echo "package: the key of %LOCALAPPDATA%\\Neria\\.env was not read" >&2; exit 1; }
    # notes.txt is in the program's code page, UTF-8 by its manifest; a line
    # written before in the language's (1252 here) stays as it was.
    head -1 "$donnees/data/notes.txt" | iconv -f CP1252 -t UTF-8 | tr -d '\r' | grep -q "^Réunion lundi 9 h$" ||
      { echo "package: the earlier line of notes.txt changed" >&2; exit 1; }
    tr -d '\r' <"$donnees/data/notes.txt" | grep -q "Zoé" ||
      { echo "package: the note was not written in UTF-8 in $donnees/data/notes.txt" >&2; exit 1; }
    etape "the note is in %LOCALAPPDATA%\\Neria\\data\\notes.txt"

    # Uninstalling while the window runs, with the start at logon on (the
    # line the settings page writes).
    etape "silent uninstall while neria.exe runs, \"Neria.cmd\" in the Startup folder"
    # The prefix's own folder (Wine spells it StartUp; Windows paths ignore case).
    demarrage="$(find "$menu" -maxdepth 1 -type d -iname startup | head -1)"
    [ -n "$demarrage" ] || { demarrage="$menu/Startup"; mkdir -p "$demarrage"; }
    printf '@start "" "%s"\r\n' "$(winepath -w "$programmes/neria.exe" 2>/dev/null)" >"$demarrage/Neria.cmd"
    wine start /unix "$menu/Neria.lnk" </dev/null >"$t/neria-2.log" 2>&1
    wid="$(attendre_fenetre '^NERIA — Assistant IA$' 120)" || { echo "package: Neria did not start again" >&2; exit 1; }
    rc=0
    wine "$programmes/Desinstaller Neria.exe" /S </dev/null >"$t/uninstall.log" 2>&1 || rc=$?
    # The uninstaller works from a copy of itself; its end is the Wine
    # server's.
    wineserver -w
    [ "$rc" = 0 ] || { echo "package: the uninstaller ended with $rc" >&2; exit 1; }
    fenetre_fermee "$wid" || { echo "package: the uninstaller left Neria running" >&2; exit 1; }
    [ ! -e "$demarrage/Neria.cmd" ] || { echo "package: the start at logon is left" >&2; exit 1; }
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
    etape "uninstalled: the window closed; no program file, shortcut, start at logon or entry left; the data folder is kept"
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
