# The .deb installed into a minimal Debian of the machine's own suite
# (debootstrap --variant=minbase), away from the libraries this machine
# happens to have (sourced by scripts/package). The minimal root is made once
# and kept as a tar file outside the clone, with the packages apt fetched
# into it; every trial starts from a fresh copy.
#   NERIA_RACINE_CACHE   the cache folder (default ~/.cache/neria/racine-minimale)

RACINE_CACHE="${NERIA_RACINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/neria/racine-minimale}"

# The first Debian mirror of the machine's apt sources.
miroir_debian() {
  local m
  m="$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\{0,1\} *$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)"
  [ -n "$m" ] || m="$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\(http[^ ]*\/debian\)\/\{0,1\} .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)"
  echo "${m:-http://deb.debian.org/debian}"
}

# A fresh root in $1, from the kept minimal one (made first if missing).
racine_fraiche() {
  local racine="$1" suite base debut=$SECONDS
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  base="$RACINE_CACHE/$suite-minbase.tar"
  if [ ! -f "$base" ]; then
    installer_paquets debootstrap
    etape "debootstrap --variant=minbase $suite (once; kept in $RACINE_CACHE)"
    rm -rf "$RACINE_CACHE/faite"
    mkdir -p "$RACINE_CACHE"
    $SUDO debootstrap --variant=minbase "$suite" "$RACINE_CACHE/faite" "$(miroir_debian)" \
      >"$RACINE_CACHE/debootstrap.log" 2>&1 || { tail -20 "$RACINE_CACHE/debootstrap.log"; return 1; }
    $SUDO rm -rf "$RACINE_CACHE/faite/var/cache/apt/archives/"*.deb
    $SUDO tar -C "$RACINE_CACHE/faite" -cf "$base.part" . && mv "$base.part" "$base"
    $SUDO rm -rf "$RACINE_CACHE/faite"
    etape "minimal root made in $((SECONDS - debut)) s"
  fi
  $SUDO rm -rf "$racine"
  mkdir -p "$racine"
  $SUDO tar -C "$racine" -xf "$base"
  # The machine's own sources (security updates included: the package asks
  # for the versions it was built against) and name resolution.
  $SUDO cp /etc/apt/sources.list "$racine/etc/apt/" 2>/dev/null || true
  $SUDO cp /etc/apt/sources.list.d/* "$racine/etc/apt/sources.list.d/" 2>/dev/null || true
  $SUDO cp /etc/resolv.conf "$racine/etc/resolv.conf"
  # The packages fetched by earlier trials.
  mkdir -p "$RACINE_CACHE/archives"
  if compgen -G "$RACINE_CACHE/archives/*.deb" >/dev/null; then
    $SUDO cp -l "$RACINE_CACHE/archives/"*.deb "$racine/var/cache/apt/archives/" 2>/dev/null ||
      $SUDO cp "$RACINE_CACHE/archives/"*.deb "$racine/var/cache/apt/archives/"
  fi
}

# Installs the package into a fresh minimal root and tries there, as a new
# user with no sound device, no session bus and no keyring: the model through
# the local chat peer, speech into ALSA's file sink, a key stored in the
# owner-only file, the window offscreen ended by SIGTERM; and every library
# and module the programs open late must be where they look for it.
essayer_deb_racine() {
  local racine="$ROOT/build/racine-minimale" debut=$SECONDS pair t rc=0 sonames modules version
  sonames="$(sed -n 's/^NERIA_SONAMES_DIFFERES:INTERNAL=//p' "$BUILD_DEB/CMakeCache.txt" | tr ';' ' ')"
  modules="$(sed -n 's/^NERIA_DOSSIER_MODULES:INTERNAL=//p' "$BUILD_DEB/CMakeCache.txt")"
  version="$(dpkg-deb -f "$DEB" Version)"
  # The chat peer runs here; the root shares this machine's loopback.
  etape "building the chat peer (dev preset)"
  scripts/build dev pair_chat >/dev/null
  racine_fraiche "$racine"
  t="$(mktemp -d /tmp/neria-racine.XXXXXX)"
  mkfifo "$t/pair.in"
  build/dev/tests/pair_chat "Réponse du modèle local" <"$t/pair.in" >"$t/pair.out" &
  pair=$!
  exec {garde}>"$t/pair.in"
  for _ in $(seq 1 100); do [ -s "$t/pair.out" ] && break; sleep 0.05; done
  $SUDO mount -t proc proc "$racine/proc"
  cp "$DEB" "$racine/tmp/neria.deb"
  # What was built: the module is part of the package only if it exists.
  local module=""
  [ -f "$BUILD_DEB/src/app/libneria_ecoute.so" ] && module="/usr/bin/$modules/libneria_ecoute.so"
  cat >"$racine/tmp/essai.sh" <<SCRIPT
set -eu
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
echo "== racine: apt-get update"
apt-get update -qq >/tmp/update.log 2>&1 || { cat /tmp/update.log; exit 1; }
echo "== racine: apt-get install --no-install-recommends ./neria.deb"
apt-get install -y -qq --no-install-recommends /tmp/neria.deb >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }
echo "  \$(grep -c '^Setting up' /tmp/install.log) packages set up"
manque=""
for f in \$(dpkg -L neria); do
  [ -f "\$f" ] || continue
  if head -c 4 "\$f" | grep -q ELF && ldd "\$f" 2>&1 | grep -q 'not found'; then
    manque="\$manque \$f(\$(ldd "\$f" | grep 'not found' | awk '{print \$1}' | tr '\n' ' '))"
  fi
done
for s in $sonames; do
  ldconfig -p | grep -q "^[[:space:]]\$s " || manque="\$manque \$s"
done
if [ -n "$module" ]; then
  [ -f "$module" ] || manque="\$manque $module"
fi
[ -z "\$manque" ] || { echo "package: not found in the minimal root:\$manque" >&2; exit 1; }
echo "== racine: every library opened late is installed ($sonames)${module:+, and the module $module}"

export HOME=/tmp/home XDG_DATA_HOME=/tmp/home/.local/share XDG_RUNTIME_DIR=/tmp/run
mkdir -p /tmp/home && mkdir -m 700 /tmp/run
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS MIMO_API_KEY NERIA_SOURCE_DIR
[ "\$(neria-cli --version)" = "Neria $version" ] || { echo "package: neria-cli --version" >&2; exit 1; }

echo "== racine: printf 'sk-...\\\\n' | neria-cli --set-key"
# A stored key belongs to the address it was saved for: save it for the peer's.
printf 'sk-racine-minimale-0123456789\n' | MIMO_API_BASE="$(head -1 "$t/pair.out")" neria-cli --set-key 2>/tmp/cle.err | tee /tmp/cle.out
grep -q "fichier réservé" /tmp/cle.out || { cat /tmp/cle.err; echo "package: the key did not go to the owner-only file" >&2; exit 1; }
[ "\$(stat -c %a "\$(sed -n 's/.*utilisateur: //p' /tmp/cle.out)")" = 600 ] || { echo "package: the key's file is not 0600" >&2; exit 1; }

echo "== racine: MIMO_API_BASE=<local peer> neria-cli -m \"...\""
MIMO_API_BASE="$(head -1 "$t/pair.out")" neria-cli -m "explique la photosynthèse des cactus" 2>/tmp/ia.err | tee /tmp/ia.out
grep -q "Réponse du modèle local" /tmp/ia.out || { cat /tmp/ia.err; echo "package: the model's answer did not come" >&2; exit 1; }

echo "== racine: neria-cli --speak into ALSA's file sink"
cat >/etc/asound.conf <<'ALSA'
pcm.!default { type file; slave.pcm "null"; file "/tmp/voix.raw"; format "raw" }
ALSA
neria-cli --speak -m "bonjour" >/tmp/voix.out 2>/tmp/voix.err || true
cat /tmp/voix.out
octets=\$(stat -c %s /tmp/voix.raw 2>/dev/null || echo 0)
# Not silence: some 16-bit sample far from zero.
bruit=\$(od -An -v -td2 -w2 /tmp/voix.raw 2>/dev/null | awk '\$1 > 2000 || \$1 < -2000 {n++} END {print n+0}')
echo "  /tmp/voix.raw: \$octets bytes, \$bruit samples above 2000"
[ "\$octets" -gt 20000 ] && [ "\$bruit" -gt 100 ] || { cat /tmp/voix.err; echo "package: nothing was spoken into the file" >&2; exit 1; }

echo "== racine: neria offscreen, then SIGTERM"
QT_QPA_PLATFORM=offscreen neria >/tmp/neria.log 2>&1 &
pid=\$!
for _ in \$(seq 1 200); do
  ls "\$XDG_DATA_HOME"/Neria/data/cache_images/neria-original.png.* >/dev/null 2>&1 && break
  kill -0 \$pid 2>/dev/null || break
  sleep 0.1
done
ls "\$XDG_DATA_HOME"/Neria/data/cache_images/neria-original.png.* >/dev/null 2>&1 ||
  { kill \$pid 2>/dev/null; cat /tmp/neria.log; echo "package: the window did not show its pictures" >&2; exit 1; }
kill -TERM \$pid
rc=0
wait \$pid || rc=\$?
sed 's/^/  /' /tmp/neria.log
[ "\$rc" = 0 ] || { echo "package: the window ended with \$rc" >&2; exit 1; }
echo "== racine: the window showed and ended with 0"
SCRIPT
  $SUDO chroot "$racine" /bin/bash /tmp/essai.sh || rc=$?
  exec {garde}>&-
  wait "$pair" || true
  if [ $rc = 0 ]; then
    sed -n '2,$p' "$t/pair.out" | sed 's/^/  chat peer got: /'
    grep -q "Bearer sk-racine-minimale-0123456789" "$t/pair.out" ||
      { echo "package: the stored key was not sent to the model" >&2; rc=1; }
  fi
  # Keep what apt fetched for the next trial.
  find "$racine/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -n {} "$RACINE_CACHE/archives/" \;
  $SUDO umount "$racine/proc" 2>/dev/null || true
  $SUDO rm -rf "$racine" "$t"
  etape "minimal root trial done in $((SECONDS - debut)) s"
  return $rc
}
