#!/bin/sh
# Runs a Windows program under Wine, quietly and in a Wine prefix of its own
# that is made on first use: WINEPREFIX when set, otherwise one per user in
# the temporary folder. Several runs may start at once; the first makes the
# prefix while the others wait for it. The Wine server stays up for 30
# seconds after the last program ends.
set -eu
: "${WINEDEBUG:=-all}"
# Without address-space randomization. Wine's 64-bit loader sits at a fixed
# address, 0x7d000000, and the kernel puts its heap anywhere in the 1 GB
# above it; a Wine without its preloader (Debian's) then finds the heap,
# once in a few thousand starts, on the page that Wine must map at
# 0x7ffe0000 for the shared user data, and ends at once with status 1 and
# no output. Unrandomized, the heap starts right after the loader, tens of
# megabytes below that page. Where the personality cannot be set (a
# container that forbids it), Wine runs as it would anyway.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  set -- setarch "$(uname -m)" -R wine "$@"
  unrandomized="setarch $(uname -m) -R"
else
  set -- wine "$@"
  unrandomized=
fi
: "${WINEPREFIX:=${TMPDIR:-/tmp}/korvidal-wine-$(id -u)}"
export WINEDEBUG WINEPREFIX
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/.korvidal-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.korvidal-ready" ]; then
      timeout 300 $unrandomized wineboot -i </dev/null >/dev/null 2>&1 || true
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
$unrandomized wine cmd /c exit </dev/null >/dev/null 2>&1 || true
exec "$@"
