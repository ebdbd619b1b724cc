# Sourced by the scripts that compile, from the clone's root: one compiler
# cache for every clone on this machine, so a second clone of the same sources
# (a CI run) compiles only what differs. Paths inside the clone are hashed
# relative to it; -D values that name a clone's folders keep entries apart.
# NERIA_CCACHE=0 turns it off.
if [ "${NERIA_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_DIR="${NERIA_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/neria/ccache}"
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
fi
