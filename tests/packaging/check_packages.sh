#!/usr/bin/env bash
# Checks the packages as a user gets them.
#
#   tests/packaging/check_packages.sh [--no-wine] PACKAGE...
#
# Each PACKAGE is a Debian package (.deb), the Windows zip (.zip) or an
# archive for one platform (.tar.gz); all must carry the same version.
#
# Each Debian package (korvidal_VERSION_ARCHITECTURE.deb: amd64, and arm64,
# s390x or i386 from the cross presets): its metadata and architecture, its
# file list, a stripped program built for that architecture, the man page
# showing the package's version, the README with the pages of docs/, every
# link of theirs leading to a file of the package, lintian (no error; skipped when it is not installed). The package of this
# machine's architecture is then, as root, installed with apt-get, the
# installed /usr/bin/korvidal converts the example, `man -w korvidal` finds
# the page, and the package is removed. A package of another architecture is
# not installed: its program, unpacked, converts the example here, natively
# where this machine runs it (i386 on amd64) and under qemu-user otherwise
# (skipped, saying why, when neither can). The Windows zip: its file list; README.txt (the Windows users'
# README), LICENSE.txt, CHANGELOG.txt and the pages of docs/ as the
# repository's texts with CR LF line ends (the pages' links to the source's
# README leading to README.txt, every link leading to a file of the zip),
# README.txt in plain ASCII and written for users (the checksum, SmartScreen,
# installing, the example, removing it); korvidal.exe's version resource (file
# and product version, description) and the Windows version its header asks
# for, which must be the one its imported functions need; and a conversion of
# its example by its korvidal.exe under Wine (in a Wine prefix of its own,
# removed at the end; --no-wine leaves that run out).
#
# Each archive (korvidal-VERSION-PLATFORM.tar.gz): one folder of that name
# holding exactly the program, korvidal.1, README.txt (the users' README of
# its system, doc/README-linux.txt or doc/README-macos.txt, never the
# source's README.md), the pages of docs/ (their links to the README leading
# to README.txt, every link leading to a file of the archive),
# example/DEFS.CON, LICENSE and CHANGELOG, the texts the repository's; the program built
# for the platform. A static Linux program (linux-x86_64, linux-arm64) is
# stripped, must name no loader and no library, and converts the example
# where no library is: the x86-64 one in a root holding only the program and
# DEFS.CON, entered with chroot (as root; skipped otherwise), the arm64 one
# under qemu-aarch64, not given the target's libraries, in a folder holding
# only the program and DEFS.CON. A macOS program (macos-arm64, macos-x86_64)
# is read, never run: a 64-bit Mach-O program for its processor, for macOS
# 11 and later, needing only the system's library; the arm64 one carries an
# ad-hoc code signature whose page hashes match its bytes
# (check_code_signature.py).
#
# The web page's zip (korvidal-VERSION-web.zip): one folder of that name
# holding exactly the page's files, README.txt (doc/README-web.txt) and
# LICENSE.txt; under 1 MiB in all; every file index.html loads is one of
# the folder's, and the page's own files name no address elsewhere. What
# the page does is the browser tests' (tests/web).
#
# Every conversion must write the expected NAMES.H and the expected messages.
# Exits non-zero when any check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

run_wine=yes
if [ "${1:-}" = --no-wine ]; then
  run_wine=no
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [--no-wine] korvidal_VERSION_ARCHITECTURE.deb... korvidal-VERSION-win64.zip" \
    "korvidal-VERSION-PLATFORM.tar.gz... korvidal-VERSION-web.zip" >&2
  exit 2
fi
debs=()
zips=()
web_zips=()
archives=()
for package in "$@"; do
  case $package in
    *.deb) debs+=("$(realpath "$package")") ;;
    *-web.zip) web_zips+=("$(realpath "$package")") ;;
    *.zip) zips+=("$(realpath "$package")") ;;
    *.tar.gz) archives+=("$(realpath "$package")") ;;
    *) echo "$package: not a .deb, .zip or .tar.gz" >&2; exit 2 ;;
  esac
done
# The version: the project's, from the top CMakeLists.txt.
version=$(sed -n 's/^project(korvidal VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "no version in $root/CMakeLists.txt" >&2
  exit 2
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() {
  echo "ok: $*"
}

scratch=$(mktemp -d)
cleanup() {
  if [ -n "${wine_prefix:-}" ]; then
    WINEPREFIX=$wine_prefix wineserver -k >/dev/null 2>&1 || true
  fi
  if [ "${installed_here:-no}" = yes ]; then
    apt-get remove -y -qq korvidal >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# What the conversion of examples/DEFS.CON must give. The program's fixed
# texts (the header lines of NAMES.H, the lines on standard output) come
# from tests/e2e/program_texts.py, the texts written out by hand for the tests.
texts() {
  python3 "$root/tests/e2e/program_texts.py" "$1"
}
expected_names() {
  texts names-header
  printf '%s\r\n' \
    '#define SKY_BLUE       1' \
    '#define SKY_NIGHT   2' \
    '#define WATER        3' \
    '#define LAVA           4' \
    '#defined_but_copied 6' \
    '#define QUOTED_NAME 7' \
    '#define DOOR_SOUND 8' \
    '#define SECOND_ON_LINE 9' \
    '#define SWITCH_A 10'
}
expected_output() {
  texts completed-output
}
expected_names >"$scratch/expected-NAMES.H"
expected_output >"$scratch/expected-output"

# conversion_as_expected LABEL STATUS OUTPUT NAMES_H: whether a conversion
# ended with exit code 0 (STATUS) and wrote the expected standard output
# (the file OUTPUT) and NAMES.H (the file NAMES_H); a failure is counted and
# shown.
conversion_as_expected() {
  local label=$1 status=$2 output=$3 names=$4
  if [ "$status" -ne 0 ]; then
    fail "$label: exit code $status"
  elif ! cmp -s "$output" "$scratch/expected-output"; then
    fail "$label: standard output differs:"; od -c "$output" | head -20 >&2
  elif [ ! -f "$names" ]; then
    fail "$label: no NAMES.H written"
  elif ! cmp -s "$names" "$scratch/expected-NAMES.H"; then
    fail "$label: NAMES.H differs:"; od -c "$names" | head -20 >&2
  else
    return 0
  fi
  return 1
}

# convert LABEL DEFS_CON COMMAND...: runs COMMAND in a fresh folder holding
# DEFS_CON, with the key "a" on standard input, standard output to a log and
# no controlling terminal, and checks the exit code, the log and NAMES.H.
convert() {
  local label=$1 defs=$2
  shift 2
  local folder
  folder=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$defs" "$folder/DEFS.CON"
  printf a >"$folder/key"
  local status=0
  (cd "$folder" && setsid -w timeout 300 "$@" <key >output) || status=$?
  if conversion_as_expected "$label" "$status" "$folder/output" "$folder/NAMES.H"; then
    pass "$label converts the example"
  fi
}

# same_file_list LABEL EXPECTED_FILE ACTUAL_FILE
same_file_list() {
  if diff -u "$2" "$3" >&2; then
    pass "$1 holds exactly the expected files"
  else
    fail "$1: files differ from the expected list (above)"
  fi
}

# ---- the Debian packages ----

# What readelf -h says of a program built for each architecture: its class,
# byte order and machine.
elf_header() {
  case $1 in
    amd64) echo "ELF64 little X86-64" ;;
    arm64) echo "ELF64 little AArch64" ;;
    s390x) echo "ELF64 big S/390" ;;
    i386) echo "ELF32 little 80386" ;;
    *) echo "unknown" ;;
  esac
}

# elf_program_checks PATH NAME EXPECTED WHAT: the ELF program at PATH,
# called NAME in the lines, is a program for WHAT, whose `readelf -h` reads
# EXPECTED (elf_header), and is stripped.
elf_program_checks() {
  local path=$1 name=$2 expected=$3 what=$4 header
  header=$(readelf -h "$path" | awk '
    $1 == "Class:" { class = $2 } $1 == "Data:" { data = ($0 ~ /big endian/) ? "big" : "little" }
    $1 == "Machine:" { machine = $NF } END { print class, data, machine }')
  if [ "$header" = "$expected" ]; then
    pass "$name is a program for $what ($header)"
  else
    fail "$name is $header, not a program for $what"
  fi
  if readelf -S "$path" | grep -Eq '\.(symtab|debug_)'; then
    fail "$name is not stripped"
  else
    pass "$name is stripped"
  fi
}

# links_resolve LABEL FOLDER: every link of every Markdown page under FOLDER
# to a file (not to a web address or to a heading of its own page) leads to
# a file that is there, as unpacked from the package.
links_resolve() {
  local label=$1 folder=$2 broken
  broken=$(python3 - "$folder" <<'PYTHON'
import os, re, sys
top = sys.argv[1]
for parent, _, files in sorted(os.walk(top)):
    for name in sorted(files):
        if not name.endswith(".md"):
            continue
        path = os.path.join(parent, name)
        with open(path, encoding="utf-8", errors="replace") as page:
            targets = re.findall(r"\]\(([^)\s]+)\)", page.read())
        for target in targets:
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            if not os.path.exists(os.path.join(parent, target.split("#")[0])):
                print("  %s links to %s" % (os.path.relpath(path, top), target))
PYTHON
  )
  if [ -z "$broken" ]; then
    pass "$label: every link of its pages leads to a file in it"
  else
    fail "$label: links that lead to no file in it:"
    echo "$broken" >&2
  fi
}

# archive_docs_as_expected LABEL FOLDER: FOLDER/docs holds the repository's
# pages of docs/, each link to the source's README (not in an archive)
# leading to README.txt instead, and line ends as in the repository (the
# CR of CR LF ends dropped first).
archive_docs_as_expected() {
  local label=$1 folder=$2 page differing=""
  for page in "$root"/docs/*.md; do
    if ! sed -E 's#\]\(\.\./README\.md(\#[^)]*)?\)#](../README.txt)#g' "$page" \
         | cmp -s - <(sed 's/\r$//' "$folder/docs/$(basename "$page")"); then
      differing="$differing $(basename "$page")"
    fi
  done
  if [ -z "$differing" ]; then
    pass "$label: docs/ holds the repository's pages, their links to the README leading to README.txt"
  else
    fail "$label: pages of docs/ that are not the repository's:$differing"
  fi
}

# user_readme LABEL FILE: FILE, an archive's README.txt, is plain ASCII and
# written for users: it names no step of the developer's (apt-get, git,
# cmake) and says how to check the download, install, try the example and
# remove the program.
user_readme() {
  local label=$1 file=$2 word missing=""
  if LC_ALL=C grep -q '[^ -~'$'\r'']' "$file"; then
    fail "$label: README.txt holds bytes that are not printable ASCII"
  fi
  if grep -Eiq 'apt-get|git clone|cmake' "$file"; then
    fail "$label: README.txt gives the developer's steps: $(grep -Eio 'apt-get|git clone|cmake' "$file" | head -1)"
  fi
  for word in SHA256SUMS 'Installing it|Where to put it' example 'Removing it' docs; do
    grep -Eq "$word" "$file" || missing="$missing '$word'"
  done
  if [ -z "$missing" ]; then
    pass "$label: README.txt is the users' README (checksum, installing, the example, removing, the documents)"
  else
    fail "$label: README.txt says nothing of:$missing"
  fi
}

# The command that runs a program of that architecture here, or nothing
# when none can: the program itself where this machine runs it, otherwise
# qemu-user with the target's libraries of Debian's cross packages.
runner_for() {
  local triplet qemu
  case $1 in
    "$(dpkg --print-architecture)") return ;;
    i386)
      if [ "$(dpkg --print-architecture)" = amd64 ] && [ -e /lib/ld-linux.so.2 ] && [ -e /usr/lib32/libstdc++.so.6 ]; then
        return
      fi
      triplet=i686-linux-gnu qemu=qemu-i386 ;;
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
    s390x) triplet=s390x-linux-gnu qemu=qemu-s390x ;;
    *) echo none; return ;;
  esac
  if command -v "$qemu" >/dev/null && [ -d "/usr/$triplet/lib" ]; then
    echo "$qemu -L /usr/$triplet"
  else
    echo none
  fi
}

# check_deb DEB
check_deb() {
  local deb=$1 architecture
  echo "== $(basename "$deb") =="
  architecture=$(dpkg-deb -f "$deb" Architecture)
  if [ "$(dpkg-deb -f "$deb" Version)" != "$version" ]; then
    fail "version $(dpkg-deb -f "$deb" Version) is not $version, the project's version"
  fi
  if [ "$(basename "$deb")" = "korvidal_${version}_${architecture}.deb" ]; then
    pass "file name names version $version and architecture $architecture"
  else
    fail "file name $(basename "$deb") does not match version $version and architecture $architecture"
  fi
  for field in Package Section Priority Description Maintainer Depends; do
    if [ -z "$(dpkg-deb -f "$deb" "$field")" ]; then
      fail "no $field in the package metadata"
    fi
  done
  [ "$(dpkg-deb -f "$deb" Package)" = korvidal ] || fail "package name is not korvidal"
  depends=$(dpkg-deb -f "$deb" Depends)
  case "$depends" in
    *-cross*|*:*) fail "dependencies name a cross package or an architecture, not the target's own: $depends" ;;
    *libc6*) pass "dependencies: $depends" ;;
    *) fail "dependencies do not name the C library: $depends" ;;
  esac

  local unpacked=$scratch/deb-$architecture
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$scratch/deb-files"
  {
    printf '%s\n' ./usr/bin/korvidal ./usr/share/doc/korvidal/README.md ./usr/share/doc/korvidal/changelog.gz \
      ./usr/share/doc/korvidal/copyright ./usr/share/man/man1/korvidal.1.gz
    for page in "$root"/docs/*.md; do
      echo "./usr/share/doc/korvidal/docs/$(basename "$page")"
    done
  } | sort >"$scratch/deb-expected"
  same_file_list "the $architecture package" "$scratch/deb-expected" "$scratch/deb-files"

  mkdir "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  elf_program_checks "$unpacked/usr/bin/korvidal" /usr/bin/korvidal "$(elf_header "$architecture")" "$architecture"
  if gzip -dc "$unpacked/usr/share/man/man1/korvidal.1.gz" | grep -q "^\.TH KORVIDAL 1 .*\"korvidal $version\""; then
    pass "the man page shows version $version"
  else
    fail "the man page does not show version $version"
  fi
  if cmp -s "$unpacked/usr/share/doc/korvidal/README.md" "$root/README.md"; then
    pass "README is the repository's"
  else
    fail "/usr/share/doc/korvidal/README.md is not the repository's README.md"
  fi
  links_resolve "the $architecture package's documents" "$unpacked/usr/share/doc/korvidal"
  if grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
       "$unpacked/usr/share/doc/korvidal/copyright"; then
    pass "copyright is a machine-readable copyright file"
  else
    fail "copyright is not a machine-readable copyright file"
  fi

  if command -v lintian >/dev/null; then
    lintian_status=0
    lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 || lintian_status=$?
    # Its note that it would rather not run as root is no finding on the package.
    grep -v 'running with root privileges' "$scratch/lintian" | sed 's/^/  lintian: /' || true
    if [ "$lintian_status" -eq 0 ]; then
      pass "lintian reports no error"
    else
      fail "lintian reports errors (exit code $lintian_status)"
    fi
  else
    echo "skipped: lintian is not installed"
  fi

  local runner
  runner=$(runner_for "$architecture")
  if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    if [ "$runner" = none ]; then
      echo "skipped: the conversion by the $architecture program: nothing here runs it (qemu-user with Debian's cross libraries, or for i386 the 32-bit run-time)"
    else
      # shellcheck disable=SC2086  # the runner is a command and its options
      convert "the unpacked $architecture program${runner:+ under ${runner%% *}}" "$root/examples/DEFS.CON" \
        $runner "$unpacked/usr/bin/korvidal"
    fi
  elif [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
  elif dpkg-query -W -f='${Status}' korvidal 2>/dev/null | grep -q ' installed$'; then
    echo "skipped: a korvidal package is installed already; it is left alone"
  else
    export DEBIAN_FRONTEND=noninteractive
    if apt-get install -y -qq "$deb" >"$scratch/apt-install" 2>&1; then
      installed_here=yes
      pass "apt-get installs it"
      convert "/usr/bin/korvidal" "$root/examples/DEFS.CON" /usr/bin/korvidal
      if grep -Eqs '^path-exclude[= ]+/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
        echo "skipped: man -w korvidal (dpkg is set to leave out man pages here: /etc/dpkg/dpkg.cfg.d)"
      elif ! command -v man >/dev/null; then
        fail "man is not installed (Debian package man-db)"
      elif [ "$(man -w korvidal 2>&1)" = /usr/share/man/man1/korvidal.1.gz ]; then
        pass "man -w korvidal finds /usr/share/man/man1/korvidal.1.gz"
      else
        fail "man -w korvidal says: $(man -w korvidal 2>&1)"
      fi
      if apt-get remove -y -qq korvidal >/dev/null 2>&1 \
           && ! dpkg-query -W -f='${Status}' korvidal 2>/dev/null | grep -q ' installed$' \
           && [ ! -e /usr/bin/korvidal ] && [ ! -e /usr/share/man/man1/korvidal.1.gz ]; then
        installed_here=no
        pass "apt-get removes it, with its files"
      else
        fail "the package was not removed cleanly"
      fi
    else
      cat "$scratch/apt-install" >&2
      fail "apt-get install $deb failed"
    fi
  fi
}

for deb in "${debs[@]}"; do
  check_deb "$deb"
done

# ---- the Windows zip ----

# zip_named ZIP TOP: the zip's file name is TOP.zip.
zip_named() {
  if [ "$(basename "$1")" = "$2.zip" ]; then
    pass "file name names version $version"
  else
    fail "file name $(basename "$1") is not $2.zip"
  fi
}

# zip_members ZIP TOP: the names in the zip, sorted, but for the top folder
# TOP itself, which may or may not have an entry of its own.
zip_members() {
  unzip -Z1 "$1" | { grep -vx "$2/" || true; } | sort
}

# check_zip ZIP
check_zip() {
  local zip=$1 top unpacked exe objdump_program header_version needed_version
  echo "== $(basename "$zip") =="
  top=korvidal-${version}-win64
  zip_named "$zip" "$top"
  unzip -l "$zip"
  zip_members "$zip" "$top" >"$scratch/zip-files"
  {
    printf '%s\n' "$top/CHANGELOG.txt" "$top/LICENSE.txt" "$top/README.txt" "$top/docs/" \
      "$top/example/" "$top/example/DEFS.CON" "$top/korvidal.exe"
    for page in "$root"/docs/*.md; do
      echo "$top/docs/$(basename "$page")"
    done
  } | sort >"$scratch/zip-expected"
  same_file_list "the zip" "$scratch/zip-expected" "$scratch/zip-files"

  mkdir "$scratch/zip"
  unzip -q "$zip" -d "$scratch/zip"
  unpacked=$scratch/zip/$top
  # name_as_windows_text NAME SOURCE: NAME in the zip is SOURCE with CR LF line ends.
  name_as_windows_text() {
    local file=$unpacked/$1
    if [ ! -f "$file" ]; then
      return
    elif [ "$(grep -c $'\r$' "$file")" -ne "$(wc -l <"$file")" ] || [ "$(wc -l <"$file")" -eq 0 ]; then
      fail "$1 has line ends that are not CR LF"
    elif ! sed 's/\r$//' "$file" | cmp -s - "$2"; then
      fail "$1 is not $(basename "$2") of the repository"
    else
      pass "$1 is $(basename "$2") with CR LF line ends"
    fi
  }
  sed "s/@PROJECT_VERSION@/$version/g" "$root/doc/README-windows.txt" >"$scratch/README-windows.txt"
  name_as_windows_text README.txt "$scratch/README-windows.txt"
  name_as_windows_text LICENSE.txt "$root/LICENSE"
  name_as_windows_text CHANGELOG.txt "$root/doc/changelog"
  # Plain ASCII: old Notepad would show other bytes wrongly.
  user_readme "the zip" "$unpacked/README.txt"
  if grep -q "korvidal\.exe" "$unpacked/README.txt" && grep -q 'Windows protected your PC' "$unpacked/README.txt" \
     && ! grep -Eq '/usr/|\.deb' "$unpacked/README.txt"; then
    pass "README.txt is written for Windows users (korvidal.exe, SmartScreen)"
  else
    fail "README.txt does not read as the Windows users' README"
  fi
  local page crlf_pages=yes
  for page in "$unpacked"/docs/*.md; do
    [ "$(grep -c $'\r$' "$page")" -eq "$(wc -l <"$page")" ] || crlf_pages=no
  done
  if [ "$crlf_pages" = yes ]; then
    pass "the pages of docs/ have CR LF line ends"
  else
    fail "pages of docs/ have line ends that are not CR LF"
  fi
  archive_docs_as_expected "the zip" "$unpacked"
  links_resolve "the zip" "$unpacked"

  # The version resource and the Windows version in korvidal.exe's header.
  exe=$unpacked/korvidal.exe
  objdump_program=$(command -v x86_64-w64-mingw32-objdump || true)
  if ! command -v python3 >/dev/null; then
    fail "python3 is needed to read the version resource of korvidal.exe"
  elif python3 - "$exe" "$version" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
version = sys.argv[2]
# VS_FIXEDFILEINFO: the signature, the structure version, then the file and
# the product version as two 32-bit halves each.
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource")
_, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)
numbers = [int(n) for n in version.split(".")] + [0]
expected_ms, expected_ls = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
if (file_ms, file_ls) != (expected_ms, expected_ls) or (product_ms, product_ls) != (expected_ms, expected_ls):
    sys.exit("fixed file and product version are not %s" % version)
def string_value(key):
    # A String entry: the key, NUL, padding to 32 bits, the value, NUL; all UTF-16LE.
    k = (key + "\0").encode("utf-16-le")
    at = data.find(k)
    if at < 0:
        return None
    at += len(k)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")
for key in ("FileVersion", "ProductVersion"):
    if string_value(key) != version:
        sys.exit("%s is %r, not %s" % (key, string_value(key), version))
if not string_value("FileDescription"):
    sys.exit("no FileDescription")
PYTHON
  then
    pass "korvidal.exe carries version $version (file and product) and a description"
  else
    fail "korvidal.exe: its version resource does not hold version $version with a description"
  fi
  if [ -z "$objdump_program" ]; then
    fail "x86_64-w64-mingw32-objdump is needed to read korvidal.exe's header (Debian package binutils-mingw-w64-x86-64)"
  else
    "$objdump_program" -p "$exe" >"$scratch/exe-headers"
    header_version=$(awk '$1 == "MajorSubsystemVersion" { major = $2 } $1 == "MinorSubsystemVersion" { minor = $2 }
                          END { print major "." minor }' "$scratch/exe-headers")
    # The Windows version each of these functions first came with; any other
    # import is at least as old as 64-bit Windows (5.2).
    needed_version=$(awk '
      BEGIN {
        first["GetTickCount64"] = 6.0; first["GetFinalPathNameByHandleW"] = 6.0
        first["GetFileInformationByHandleEx"] = 6.0; first["InitializeSRWLock"] = 6.0
        first["InitializeConditionVariable"] = 6.0; first["CreateSymbolicLinkW"] = 6.0
        first["GetCurrentProcessorNumber"] = 6.0; first["InitOnceExecuteOnce"] = 6.0
        first["GetSystemTimePreciseAsFileTime"] = 6.2; first["WaitOnAddress"] = 6.2
        first["CreateFile2"] = 6.2; first["SetThreadDescription"] = 10.0
        needed = 5.2
      }
      /DLL Name:/ { in_imports = 1 }
      in_imports && NF >= 3 && ($NF in first) && first[$NF] > needed { needed = first[$NF] }
      END { printf "%.1f\n", needed }' "$scratch/exe-headers")
    if [ "$header_version" = "$needed_version" ]; then
      pass "korvidal.exe asks for Windows $header_version, as its imports need"
    else
      fail "korvidal.exe's header asks for Windows $header_version; its imports need $needed_version"
    fi
  fi
  if cmp -s "$unpacked/example/DEFS.CON" "$root/examples/DEFS.CON"; then
    pass "example/DEFS.CON is the repository's example"
  else
    fail "example/DEFS.CON is not the repository's example"
  fi

  if [ "$run_wine" = no ]; then
    echo "skipped: the run of korvidal.exe under Wine (--no-wine)"
  elif ! command -v wine >/dev/null; then
    echo "skipped: the run of korvidal.exe under Wine (Wine is not installed)"
  else
    wine_prefix=$scratch/wine-prefix
    convert "korvidal.exe of the zip (Wine)" "$unpacked/example/DEFS.CON" \
      env -u DISPLAY WINEPREFIX="$wine_prefix" "$root/cmake/wine-run.sh" "$unpacked/korvidal.exe"
  fi
}

for zip in "${zips[@]}"; do
  check_zip "$zip"
done

# ---- the archives for one platform ----

# What `readelf -h` says of a program for each platform (see elf_header).
platform_elf_header() {
  case $1 in
    linux-x86_64) elf_header amd64 ;;
    linux-arm64) elf_header arm64 ;;
    *) echo unknown ;;
  esac
}

# What `llvm-objdump --macho --private-header` says of a macOS program for
# each platform: its processor and that it is a program (not a library).
platform_macho_header() {
  case $1 in
    macos-arm64) echo "ARM64 EXECUTE" ;;
    macos-x86_64) echo "X86_64 EXECUTE" ;;
    *) echo unknown ;;
  esac
}

# convert_alone LABEL PROGRAM HOW: PROGRAM converts the example in a folder
# holding nothing but the program (as korvidal) and DEFS.CON, with an empty
# environment: HOW is "chroot" (the folder is the root the program runs in)
# or an emulator, started without a folder of the target's libraries.
convert_alone() {
  local label=$1 program=$2 how=$3 folder status=0
  folder=$(mktemp -d "$scratch/alone.XXXXXX")
  chmod 755 "$folder"
  cp "$program" "$folder/korvidal"
  cp "$root/examples/DEFS.CON" "$folder/DEFS.CON"
  printf a >"$scratch/alone-key"
  if [ "$how" = chroot ]; then
    (cd "$folder" && setsid -w timeout 300 env -i "$(command -v chroot)" "$folder" /korvidal \
       <"$scratch/alone-key" >"$scratch/alone-output") || status=$?
  else
    (cd "$folder" && setsid -w timeout 300 env -i "$(command -v "$how")" "$folder/korvidal" \
       <"$scratch/alone-key" >"$scratch/alone-output") || status=$?
  fi
  if ! conversion_as_expected "$label" "$status" "$scratch/alone-output" "$folder/NAMES.H"; then
    :
  elif [ "$(cd "$folder" && echo *)" != "DEFS.CON NAMES.H korvidal" ]; then
    fail "$label: the folder holds $(cd "$folder" && echo *), not DEFS.CON NAMES.H korvidal"
  else
    pass "$label converts the example"
  fi
}

# check_archive ARCHIVE
check_archive() {
  local archive=$1 name platform top unpacked program header
  name=$(basename "$archive")
  echo "== $name =="
  platform=${name#korvidal-"$version"-}
  platform=${platform%.tar.gz}
  top=korvidal-$version-$platform
  if [ "$name" = "$top.tar.gz" ] && [[ $platform =~ ^[a-z0-9]+-[a-z0-9_]+$ ]]; then
    pass "file name names version $version and platform $platform"
  else
    fail "file name $name is not korvidal-$version-PLATFORM.tar.gz"
    return
  fi
  tar -tzvf "$archive"
  # The top folder itself may or may not have an entry of its own.
  tar -tzf "$archive" | sed 's|/$||' | { grep -vx "$top" || true; } | sort >"$scratch/archive-files"
  {
    for file in CHANGELOG LICENSE README.txt docs example example/DEFS.CON korvidal korvidal.1; do
      echo "$top/$file"
    done
    for page in "$root"/docs/*.md; do
      echo "$top/docs/$(basename "$page")"
    done
  } | sort >"$scratch/archive-expected"
  same_file_list "the $platform archive" "$scratch/archive-expected" "$scratch/archive-files"

  unpacked=$scratch/archive-$platform
  mkdir "$unpacked"
  tar -xzf "$archive" -C "$unpacked"
  unpacked=$unpacked/$top
  for text in LICENSE:LICENSE CHANGELOG:doc/changelog example/DEFS.CON:examples/DEFS.CON; do
    if cmp -s "$unpacked/${text%%:*}" "$root/${text#*:}"; then
      pass "${text%%:*} is the repository's ${text#*:}"
    else
      fail "${text%%:*} is not the repository's ${text#*:}"
    fi
  done
  # README.txt: the users' README of the platform's system, not the source's README.md.
  if [ -e "$unpacked/README.md" ]; then
    fail "the $platform archive holds README.md, the developer's README"
  fi
  if sed "s/@PROJECT_VERSION@/$version/g; s/@KORVIDAL_ARCHIVE_PLATFORM@/$platform/g" \
       "$root/doc/README-${platform%%-*}.txt" | cmp -s - "$unpacked/README.txt"; then
    pass "README.txt is doc/README-${platform%%-*}.txt for $platform"
  else
    fail "README.txt is not doc/README-${platform%%-*}.txt for version $version and $platform"
  fi
  user_readme "the $platform archive" "$unpacked/README.txt"
  archive_docs_as_expected "the $platform archive" "$unpacked"
  links_resolve "the $platform archive" "$unpacked"
  if grep -q "^\.TH KORVIDAL 1 .*\"korvidal $version\"" "$unpacked/korvidal.1"; then
    pass "korvidal.1 is the man page of version $version"
  else
    fail "korvidal.1 is not the man page of version $version"
  fi
  program=$unpacked/korvidal
  if [ -x "$program" ]; then
    pass "korvidal is executable"
  else
    fail "korvidal is not executable"
  fi

  # The program: each platform's checks.
  case $platform in
    linux-*)
      elf_program_checks "$program" korvidal "$(platform_elf_header "$platform")" "$platform"
      if readelf -l "$program" | grep -q 'INTERP' || readelf -d "$program" | grep -q 'NEEDED'; then
        fail "korvidal names a loader or libraries: it is not statically linked"
      else
        pass "korvidal names no loader and no library"
      fi
      local here
      case $(uname -m) in
        x86_64) here=linux-x86_64 ;;
        aarch64) here=linux-arm64 ;;
        *) here=none ;;
      esac
      if [ "$platform" = "$here" ] && [ "$(id -u)" -ne 0 ]; then
        echo "skipped: the conversion in a root holding only the $platform program: chroot needs root"
      elif [ "$platform" = "$here" ]; then
        convert_alone "the $platform program in a root holding only it and DEFS.CON (chroot)" "$program" chroot
      elif [ "$platform" = linux-arm64 ] && command -v qemu-aarch64 >/dev/null; then
        convert_alone "the $platform program under qemu-aarch64 without the target's libraries" "$program" \
          qemu-aarch64
      else
        echo "skipped: the conversion by the $platform program: nothing here runs it (for arm64, qemu-user)"
      fi
      ;;
    # A macOS program is read, never run: nothing here runs one.
    macos-arm64 | macos-x86_64)
      header=$(llvm-objdump --macho --private-header "$program" | awk '$1 == "MH_MAGIC_64" { print $2, $5 }')
      if [ "$header" = "$(platform_macho_header "$platform")" ]; then
        pass "korvidal is a program for $platform ($header)"
      else
        fail "korvidal is '$header', not a program for $platform"
      fi
      llvm-objdump --macho --private-headers "$program" >"$scratch/load-commands"
      if awk '$1 == "platform" { p = $2 } $1 == "minos" { m = $2 } END { exit !(p == "macos" && m == "11.0") }' \
         "$scratch/load-commands"; then
        pass "korvidal is built for macOS 11.0 and later"
      else
        fail "korvidal names no macOS 11.0 build version"
      fi
      awk '$1 == "cmd" { command = $2 } $1 == "name" && command == "LC_LOAD_DYLIB" { print $2 }' \
        "$scratch/load-commands" >"$scratch/libraries"
      if [ "$(cat "$scratch/libraries")" = /usr/lib/libSystem.B.dylib ]; then
        pass "korvidal needs only the system's library (libSystem)"
      else
        fail "korvidal needs libraries besides libSystem: $(tr '\n' ' ' <"$scratch/libraries")"
      fi
      # Apple Silicon runs no program without a signature.
      if [ "$platform" = macos-arm64 ]; then
        if grep -q 'cmd LC_CODE_SIGNATURE' "$scratch/load-commands" \
           && python3 "$root/tests/packaging/check_code_signature.py" "$program"; then
          pass "korvidal carries an ad-hoc code signature that matches its bytes"
        else
          fail "korvidal carries no valid code signature"
        fi
      fi
      echo "skipped: the conversion by the $platform program: nothing here runs a macOS program"
      ;;
    *)
      fail "no check of a program for $platform"
      ;;
  esac
}

for archive in "${archives[@]}"; do
  check_archive "$archive"
done

# ---- the web page's zip ----

# check_web_zip ZIP
check_web_zip() {
  local zip=$1 top unpacked size reference
  echo "== $(basename "$zip") =="
  top=korvidal-${version}-web
  zip_named "$zip" "$top"
  zip_members "$zip" "$top" >"$scratch/web-files"
  printf "$top/%s\n" LICENSE.txt README.txt index.html korvidal-host.js korvidal-page.js korvidal.css korvidal.js \
    | sort >"$scratch/web-expected"
  same_file_list "the web zip" "$scratch/web-expected" "$scratch/web-files"
  mkdir "$scratch/web"
  unzip -q "$zip" -d "$scratch/web"
  unpacked=$scratch/web/$top
  if sed "s/@PROJECT_VERSION@/$version/g" "$root/doc/README-web.txt" | cmp -s - "$unpacked/README.txt"; then
    pass "README.txt is doc/README-web.txt"
  else
    fail "README.txt is not doc/README-web.txt of the repository"
  fi
  if cmp -s "$root/LICENSE" "$unpacked/LICENSE.txt"; then
    pass "LICENSE.txt is the repository's LICENSE"
  else
    fail "LICENSE.txt is not the repository's LICENSE"
  fi
  size=$(cat "$unpacked"/* | wc -c)
  if [ "$size" -lt 1048576 ]; then
    pass "the page's folder holds $size bytes, under 1 MiB"
  else
    fail "the page's folder holds $size bytes, 1 MiB or more"
  fi
  for reference in $(grep -oE '(src|href)="[^"]*"' "$unpacked/index.html" | sed -E 's/^[a-z]+="//; s/"$//'); do
    if [ -f "$unpacked/$reference" ]; then
      pass "index.html loads $reference from its folder"
    else
      fail "index.html loads $reference, which is not a file of its folder"
    fi
  done
  if grep -Eq 'https?://' "$unpacked/index.html" "$unpacked/korvidal.css" "$unpacked/korvidal-page.js" \
       "$unpacked/korvidal-host.js"; then
    fail "the page's files name an address elsewhere: $(grep -Eoh 'https?://[^"'"'"' )]*' "$unpacked"/index.html \
      "$unpacked"/korvidal.css "$unpacked"/korvidal-*.js | head -n 1)"
  else
    pass "the page's own files name no address elsewhere"
  fi
}

for zip in "${web_zips[@]}"; do
  check_web_zip "$zip"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "all package checks passed"
