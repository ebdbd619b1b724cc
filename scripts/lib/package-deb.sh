# The .deb (sourced by scripts/package): built in the `package` preset, which
# builds the installed program only (no tests, no benchmarks).

BUILD_DEB="$ROOT/build/package"
# shellcheck source=package-racine.sh
. "$ROOT/scripts/lib/package-racine.sh"

construire_deb() {
  installer_paquets lintian desktop-file-utils appstream imagemagick dpkg-dev
  etape "building the package preset"
  scripts/build package
  rm -f "$BUILD_DEB"/neria_*.deb
  (cd "$BUILD_DEB" && cpack -G DEB >cpack.log 2>&1) || { tail -40 "$BUILD_DEB/cpack.log"; return 1; }
  DEB="$(ls "$BUILD_DEB"/neria_*_amd64.deb)"
  etape "$(basename "$DEB"): $(du -k "$DEB" | cut -f1) kB, installed $(dpkg-deb -f "$DEB" Installed-Size) kB"
  dpkg-deb -f "$DEB" Version Depends Recommends | sed 's/^/  /'
}

verifier_deb() {
  local x="$BUILD_DEB/contenu" id
  rm -rf "$x"
  dpkg-deb -x "$DEB" "$x"
  # Nothing outside /usr.
  if dpkg-deb -c "$DEB" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' | grep .; then
    echo "package: files outside /usr" >&2
    return 1
  fi
  id="$(basename "$x"/usr/share/applications/*.desktop .desktop)"
  etape "desktop-file-validate $id.desktop"
  desktop-file-validate "$x/usr/share/applications/$id.desktop"
  etape "appstreamcli validate --no-net $id.metainfo.xml"
  appstreamcli validate --no-net --explain "$x/usr/share/metainfo/$id.metainfo.xml"
  etape "lintian"
  # Errors fail; warnings and notes are printed for a person to read.
  lintian --fail-on error --display-info "$DEB" || { echo "package: lintian found errors" >&2; return 1; }
}

# Installs the package with apt-get, tries what a user would, and purges it.
essayer_deb() {
  local version deja t fichiers id exec_cmd chemin pid rc
  version="$(dpkg-deb -f "$DEB" Version)"
  deja="$(dpkg-query -W -f='${Status}' neria 2>/dev/null || true)"
  if [[ "$deja" == *"ok installed"* ]]; then
    echo "package: neria is already installed on this machine; not replacing it" >&2
    return 1
  fi
  fichiers="$(dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's/^\.//' | grep -v '/$')"
  t="$(mktemp -d /tmp/neria-deb.XXXXXX)"
  # The purge runs whatever happens after the install.
  trap 'dpkg-query -W neria >/dev/null 2>&1 && $SUDO apt-get -o DPkg::Lock::Timeout=900 purge -y -qq neria >/dev/null 2>&1; rm -rf "$t"; trap - RETURN' RETURN
  etape "apt-get install ./$(basename "$DEB")"
  export DEBIAN_FRONTEND=noninteractive
  (cd "$BUILD_DEB" && $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq "./$(basename "$DEB")") \
    >"$t/install.log" 2>&1 || { cat "$t/install.log"; return 1; }
  grep -E "^(Unpacking|Setting up) neria" "$t/install.log" | sed 's/^/  /'

  # A new user: no data folder yet, a key in the data folder's .env only.
  # Only the trial's subshell sees this home: the later steps build with the
  # machine's caches (compiler, whisper.cpp), which live under the real one.
  mkdir -p "$t/home/.local/share/Neria" && mkdir -m 700 "$t/run"
  printf 'MIMO_API_KEY=sk-essai-du-paquet-0123456789\n' >"$t/home/.local/share/Neria/.env"
  (
    export HOME="$t/home" XDG_DATA_HOME="$t/home/.local/share" XDG_RUNTIME_DIR="$t/run"
    unset MIMO_API_KEY MIMO_API_BASE NERIA_SOURCE_DIR DISPLAY WAYLAND_DISPLAY
    cd "$t"
    [ "$(/usr/bin/neria-cli --version)" = "Neria $version" ] || { echo "package: neria-cli --version" >&2; exit 1; }
    [ "$(/usr/bin/neria --version)" = "Neria $version" ] || { echo "package: neria --version" >&2; exit 1; }
    etape "/usr/bin/neria-cli -m \"quelle heure est-il\""
    /usr/bin/neria-cli -m "quelle heure est-il" | tee "$t/cli.out"
    grep -Eq "Il est [0-9]{2}:[0-9]{2}" "$t/cli.out" || { echo "package: neria-cli gave no time" >&2; exit 1; }
    grep -q "Clé API chargée" "$XDG_DATA_HOME/Neria/data/security.log" ||
      { echo "package: the key of $XDG_DATA_HOME/Neria/.env was not read" >&2; exit 1; }

    etape "/usr/bin/neria offscreen"
    QT_QPA_PLATFORM=offscreen /usr/bin/neria >"$t/neria.log" 2>&1 &
    pid=$!
    # Up once the portrait read from the installed pictures is prepared.
    for _ in $(seq 1 100); do
      compgen -G "$XDG_DATA_HOME/Neria/data/cache_images/neria-original.png.*" >/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! compgen -G "$XDG_DATA_HOME/Neria/data/cache_images/neria-original.png.*" >/dev/null; then
      kill "$pid" 2>/dev/null || true
      echo "package: the installed window did not show its pictures" >&2
      cat "$t/neria.log" >&2
      exit 1
    fi
    kill -TERM "$pid"
    rc=0
    wait "$pid" || rc=$?
    sed 's/^/  /' "$t/neria.log"
    [ "$rc" = 0 ] || { echo "package: the window ended with $rc" >&2; exit 1; }
    etape "the window showed and ended with 0"

    id="$(dpkg -L neria | sed -n 's|^/usr/share/applications/\(.*\)\.desktop$|\1|p')"
    exec_cmd="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "/usr/share/applications/$id.desktop")"
    chemin="$(command -v "$exec_cmd")" || { echo "package: Exec=$exec_cmd does not resolve" >&2; exit 1; }
    [ "$chemin" = /usr/bin/neria ] || { echo "package: Exec=$exec_cmd is $chemin" >&2; exit 1; }
    [ -f "/usr/share/icons/hicolor/48x48/apps/$id.png" ] || { echo "package: no icon $id" >&2; exit 1; }
    etape "desktop entry $id: Exec=$exec_cmd is $chemin"
  ) || return 1

  etape "apt-get purge neria"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 purge -y -qq neria >"$t/purge.log" 2>&1 || { cat "$t/purge.log"; return 1; }
  grep -E "^(Removing|Purging) neria" "$t/purge.log" | sed 's/^/  /'
  local reste=""
  for f in $fichiers /usr/share/neria /usr/share/doc/neria /usr/lib/*/neria; do
    [ -e "$f" ] && reste+=" $f"
  done
  [ -z "$reste" ] || { echo "package: left after the purge:$reste" >&2; return 1; }
  etape "purged: none of the package's $(echo "$fichiers" | wc -l) files is left in /usr"
}

paquet_deb() {
  local debut=$SECONDS
  construire_deb
  verifier_deb
  if [ "${1:-}" = "--install" ]; then
    essayer_deb
    essayer_deb_racine
  fi
  etape "deb done in $((SECONDS - debut)) s"
}
