# Checks the resources of a built Windows program (sourced by scripts/windows
# and scripts/package), read back from the file itself: the resource section
# (objdump -p) holds an icon, version information and a manifest; the icon
# has the sizes from 16 to 256 px, the manifest declares per-monitor DPI
# awareness v2, UTF-8 as the active code page and common controls 6, and the
# version strings carry the project's version.
#   verifier_ressources_windows PROGRAMME.exe VERSION "Description"

verifier_ressources_windows() {
  local exe="$1" version="$2" description="$3" t nom manque="" types tailles
  nom="$(basename "$exe")"
  t="$(mktemp -d /tmp/neria-ressources.XXXXXX)"
  # The resource types of the root of the directory: 3 icon images, 14 their
  # group, 16 version, 24 manifest.
  x86_64-w64-mingw32-objdump -p "$exe" >"$t/objdump.txt"
  types="$(sed -n '/The .rsrc Resource Directory section/,/^$/s/^0[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' "$t/objdump.txt" |
    while read -r h; do printf '%d ' "0x$h"; done)"
  for type in 3 14 16 24; do
    [[ " $types" == *" $type "* ]] || manque+=" resource-type-$type"
  done
  wrestool -x -t 14 "$exe" >"$t/icone.ico" 2>/dev/null || true
  tailles="$(icotool -l "$t/icone.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
  for taille in 16 24 32 48 64 128 256; do
    [[ " $tailles" == *" $taille "* ]] || manque+=" icon-$taille"
  done
  wrestool -x --raw -t 24 "$exe" >"$t/manifeste.xml" 2>/dev/null || true
  grep -q '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' "$t/manifeste.xml" || manque+=" dpiAwareness"
  grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' "$t/manifeste.xml" || manque+=" activeCodePage"
  grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$t/manifeste.xml" || manque+=" common-controls"
  # The version strings: UTF-16 names and values, one after the other.
  wrestool -x --raw -t 16 "$exe" >"$t/version.bin" 2>/dev/null || true
  /usr/bin/python3 - "$t/version.bin" >"$t/version.txt" <<'PY'
import sys
# Each name follows the binary words of its block's header: it ends the piece.
mots = [m for m in open(sys.argv[1], "rb").read().decode("utf-16-le", "replace").split("\0") if m]
for cle in ("ProductName", "FileDescription", "FileVersion", "ProductVersion", "CompanyName", "OriginalFilename", "LegalCopyright"):
    for i, m in enumerate(mots[:-1]):
        if m.endswith(cle):
            print(f"{cle}={mots[i + 1]}")
            break
PY
  for attendu in "ProductName=Neria" "FileDescription=$description" "FileVersion=$version" "ProductVersion=$version" \
    "CompanyName=The Neria developers" "OriginalFilename=$nom"; do
    grep -qxF "$attendu" "$t/version.txt" || manque+=" ${attendu%%=*}"
  done
  echo "  $nom: resource types $types; icon sizes $tailles"
  sed -n 's/.*<\(dpiAwareness\|activeCodePage\)[^>]*>\([^<]*\)<.*/    manifest: <\1>\2/p' "$t/manifeste.xml"
  grep -o 'name="Microsoft.Windows.Common-Controls" version="[0-9.]*"' "$t/manifeste.xml" | sed 's/^/    manifest: /'
  sed 's/^/    version: /' "$t/version.txt"
  rm -rf "$t"
  if [ -n "$manque" ]; then
    echo "resources of $nom: missing or wrong:$manque" >&2
    return 1
  fi
}
