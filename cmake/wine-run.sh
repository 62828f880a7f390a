#!/bin/sh
# Runs a Windows program under Wine, quietly and in a Wine prefix of its own
# that is made on first use: WINEPREFIX when set, otherwise one per user in
# the temporary folder. Several runs may start at once; the first makes the
# prefix while the others wait for it. The Wine server stays up for 30
# seconds after the last program ends.
set -eu
: "${WINEDEBUG:=-all}"
: "${WINEPREFIX:=${TMPDIR:-/tmp}/korvidal-wine-$(id -u)}"
export WINEDEBUG WINEPREFIX
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/.korvidal-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.korvidal-ready" ]; then
      timeout 300 wineboot -i </dev/null >/dev/null 2>&1 || true
      timeout 60 wineserver -w 2>/dev/null || true
      touch "$WINEPREFIX/.korvidal-ready"
    fi
  ) 9>"$WINEPREFIX/.korvidal-lock"
fi
# The Wine server and Wine's own service programs must be up before the
# program starts: started by the program, they would keep its standard
# handles open, and whoever reads its output would see the end only when
# they go. They start here with none of this run's handles, and stay for 30
# seconds after the last program ends (a server already up stays as it is).
setsid wineserver -p30 </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
exec wine "$@"
