# Debian source packages for the cross builds, fetched with apt-get source
# through a list of our own (deb-src, the machine's mirror and suite) whose
# lists and cache live in $APT_DIR: the system's apt configuration is left as
# it is. Source this file after setting APT_DIR.

apt_pret=0
preparer_apt() {
  [ "$apt_pret" = 1 ] && return
  APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=$APT_DIR/parts"
    -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
  mkdir -p "$APT_DIR/parts" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  local miroir suite
  miroir="$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | head -1)"
  [ -n "$miroir" ] || miroir="$(grep -h -m1 -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | head -1)"
  [ -n "$miroir" ] || miroir="http://deb.debian.org/debian"
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  echo "deb-src $miroir $suite main" >"$APT_DIR/sources.list"
  apt-get "${APT_OPTS[@]}" update -qq
  apt_pret=1
}

# Unpacks the source package $1 under $2/$1 once; prints its folder.
source_debian() {
  local paquet="$1" sous="$2/$1" dossier
  dossier="$(find "$sous" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)"
  if [ -z "$dossier" ]; then
    preparer_apt
    mkdir -p "$sous"
    (cd "$sous" && apt-get "${APT_OPTS[@]}" source -qq "$paquet" >/dev/null 2>&1) ||
      { echo "apt-get source $paquet failed" >&2; rm -rf "$sous"; return 1; }
    dossier="$(find "$sous" -mindepth 1 -maxdepth 1 -type d | head -1)"
  fi
  echo "$dossier"
}
