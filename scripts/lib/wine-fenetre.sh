# The window program under Wine on an Xvfb display (sourced): a prefix whose
# fonts Qt can use, finding the window, typing into it, waiting for a reply.

# A display number no one uses.
ecran_libre() {
  local n
  while :; do
    n=$((100 + RANDOM % 900))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return; }
  done
}

# A new prefix in $WINEPREFIX, its scratch files in $1. Wine hands a colour
# (bitmap-only) font such as Noto Color Emoji to programs without outline
# metrics, and Qt's font engine then crashes: Wine gets a fontconfig of its
# own holding every host font but the colour ones, set before the prefix is
# made, since Wine keeps its font list in the prefix's registry.
preparer_prefixe_wine() {
  local d="$1"
  mkdir -p "$d/polices" "$d/fontconfig"
  fc-list ':color=false' --format '%{file}\n' | sort -u | while read -r f; do ln -sf "$f" "$d/polices/"; done
  cat >"$d/fontconfig/fonts.conf" <<FIN
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$d/polices</dir>
  <cachedir>$d/fontconfig/cache</cachedir>
</fontconfig>
FIN
  export FONTCONFIG_FILE="$d/fontconfig/fonts.conf"
  wine wineboot -i >/dev/null 2>&1 </dev/null
  # A crash prints its backtrace instead of opening a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  # No Segoe UI in Wine: a sans-serif stands in rather than its serif default.
  for famille in "Segoe UI" "Segoe UI Emoji"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$famille" /d "DejaVu Sans" /f >/dev/null 2>&1 </dev/null
  done
}

# The id of the first window whose whole title matches $1, within $2 half-seconds.
attendre_fenetre() {
  local wid
  for _ in $(seq 1 "$2"); do
    wid="$(xdotool search --name "$1" 2>/dev/null | head -1)" && [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.5
  done
  return 1
}

# Gives the message entry of window $1 the keyboard. Not signed in, the
# program first opens its welcome dialog, which takes all input: it is left
# with Escape, as "Continuer plus tard" would.
preparer_la_saisie() {
  local wid="$1" accueil WIDTH HEIGHT X Y SCREEN WINDOW
  sleep 2
  accueil="$(xdotool search --name '^Bienvenue dans Neria$' 2>/dev/null | head -1)" || true
  if [ -n "$accueil" ]; then
    xdotool mousemove --window "$accueil" 260 575 click 1
    sleep 0.3
    xdotool key Escape
    sleep 1
  fi
  # No window manager gives the window the keyboard: a click in the entry
  # (bottom left of the middle column) does.
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --window "$wid" $((WIDTH * 36 / 100)) $((HEIGHT - 50)) click 1
  sleep 0.5
}

# Types $1 and Return into the entry that has the keyboard.
taper() {
  xdotool type --delay 40 "$1"
  xdotool key Return
}

# Whether text $1 appears in a file under folder $2 within $3 half-seconds.
attendre_texte() {
  for _ in $(seq 1 "$3"); do
    grep -rqs "$1" "$2" && return 0
    sleep 0.5
  done
  return 1
}
