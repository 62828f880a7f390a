#!/bin/sh
# korvidal.exe asks for files and folders only through the wide (UTF-16)
# calls: its import table names none of the ANSI ones, which take names in
# the user's code page and stop at 260 characters.
#   check_wide_file_requests.sh OBJDUMP korvidal.exe
set -eu
table=$("$1" -p "$2")
echo "$table" | grep -q 'DLL Name:' || { echo "no import table found" >&2; exit 1; }
found=$(echo "$table" | grep -owE 'CreateFileA|FindFirstFileA|FindNextFileA|GetCurrentDirectoryA|GetFileAttributesA|GetFullPathNameA' | sort -u || true)
if [ -n "$found" ]; then
  echo "imports ANSI file requests: $(echo "$found" | tr '\n' ' ')" >&2
  exit 1
fi
echo "no ANSI file request imported"
