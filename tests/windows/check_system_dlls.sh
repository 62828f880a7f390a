#!/bin/sh
# korvidal.exe is linked statically: the only DLLs it imports are the
# system's own, so it runs from any folder without a runtime installed.
#   check_system_dlls.sh OBJDUMP korvidal.exe
set -eu
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo "$imports" | tr '\n' ' ')"
[ -n "$imports" ] || { echo "no import table found" >&2; exit 1; }
others=$(echo "$imports" | grep -viE '^(kernel32|user32|msvcrt|ucrtbase|api-ms-win-.*|advapi32|ntdll)\.dll$' || true)
if [ -n "$others" ]; then
  echo "needs DLLs that are not part of Windows: $others" >&2
  exit 1
fi
