#!/usr/bin/env bash
# Checks Norvane as a user gets it, from a finished build (default:
# build/default): installed into a temporary prefix, and as the Debian
# package CPack makes of it.
#   installed: the desktop entry is valid, the program it starts runs a
#     scripted session in its data folder, keel reads a generated file and
#     the manual pages read cleanly;
#   packaged: dpkg-deb reads the package, lintian finds no error, its
#     dependencies can be installed, and unpacked it puts every file where
#     the desktop entry says.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/default}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The value of KEY in the desktop entry FILE.
entry_value() { sed -n "s/^$2=//p" "$1"; }

# Every file the desktop entry under ROOT/PREFIX names: its program and its
# icon at every size.
check_entry_files() {
  local root=$1 prefix=$2
  local entry="$root$prefix/share/applications/norvane.desktop"
  [ -f "$entry" ] || { fail "no desktop entry in $root$prefix"; return; }
  local program icon
  program=$(entry_value "$entry" Exec | cut -d' ' -f1)
  icon=$(entry_value "$entry" Icon)
  [ -x "$root$prefix/bin/$program" ] || fail "the entry's program $program is not in $prefix/bin"
  [ -f "$root$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
  for size in 16 22 24 32 48 64 128 256; do
    local png="$root$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    local actual
    actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png" 2>/dev/null) || actual=missing
    [ "$actual" = "${size}x${size}" ] || fail "icon $png is $actual"
  done
  for page in norvane keel; do
    [ -f "$root$prefix/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
  done
}

echo "== installed into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/norvane.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
check_entry_files "" "$prefix"

# The program as the desktop entry starts it, headless: it works in the
# data folder under the user's home, whatever directory it was started in.
home="$work/home" started_in="$work/started-in"
mkdir -p "$home" "$started_in"
printf 'wait window "Application"\nexpect caption "Application"\nclose\nwait closed "Application"\n' >"$work/session.txt"
read -r -a command <<<"$(entry_value "$entry" Exec)"
if ! (cd "$started_in" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
        NORVANE_HEADLESS_SCRIPT="$work/session.txt" "$prefix/bin/${command[0]}" "${command[@]:1}"); then
  fail "the installed program's session"
fi
[ -d "$home/.local/share/norvane" ] || fail "no data folder $home/.local/share/norvane"
[ -z "$(ls -A "$started_in")" ] || fail "files left where the program was started: $(ls -A "$started_in")"

"$prefix/bin/keel" gen-people "$work/PEOPLE" 25 >/dev/null
"$prefix/bin/keel" info "$work/PEOPLE" | grep -q "25 records" || fail "keel info on a generated file"
for page in norvane keel; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
               "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

echo "== the Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/norvane_*.deb)
dpkg-deb --info "$deb" >"$work/info.txt" || fail "dpkg-deb --info"
for dependency in libqt6widgets6 libqt6printsupport6 libsodium23 qt6-qpa-plugins; do
  grep -q "^ Depends:.*\b$dependency\b" "$work/info.txt" || fail "the package does not depend on $dependency"
done
lintian --fail-on error "$deb" || fail "lintian found errors"
apt-get --simulate install "$deb" >/dev/null || fail "the package's dependencies cannot be installed"
dpkg-deb -x "$deb" "$work/unpacked"
check_entry_files "$work/unpacked" /usr

if [ "$failures" -ne 0 ]; then
  echo "install and package checks: $failures failed" >&2
  exit 1
fi
echo "install and package checks passed"
