# Lines for .ci/run, after the POSIX "default" build (its korvidal is the
# reference the Wine runs are compared with): the Windows executable,
# cross-built with MinGW-w64, and its tests under Wine.

echo "== Windows build (MinGW-w64, static korvidal.exe) and its tests under Wine =="
windows_missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || windows_missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || windows_missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || windows_missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || windows_missing+=(googletest)
command -v tmux >/dev/null || windows_missing+=(tmux)
command -v setsid >/dev/null || windows_missing+=(util-linux)
if [ ${#windows_missing[@]} -gt 0 ]; then
  echo "installing: ${windows_missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${windows_missing[@]}"
fi
cmake --preset windows -DKORVIDAL_POSIX_BINARY="$PWD/build/default/src/korvidal"
cmake --build --preset windows
# Wine runs console programs without a display; when it cannot run one here,
# only the build and the check of its imports are made.
wine_probe=$(mktemp -d)
if WINEDEBUG=-all WINEPREFIX="$wine_probe/prefix" timeout 300 wine cmd /c exit </dev/null >/dev/null 2>&1; then
  wine_runs=yes
else
  wine_runs=no
fi
WINEPREFIX="$wine_probe/prefix" wineserver -k >/dev/null 2>&1 || true
rm -rf "$wine_probe"
if [ "$wine_runs" = yes ]; then
  ctest --preset windows
else
  echo "Wine cannot run console programs on this machine: korvidal.exe is built, its tests are not run"
  ctest --preset windows -R '^windows\.system_dlls_only$'
fi
