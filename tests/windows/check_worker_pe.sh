#!/usr/bin/env bash
# Checks the 32-bit product, KeloMeeting.worker.exe, by inspecting its PE
# file (it cannot run here): machine, subsystem, characteristics, versions,
# imported DLLs and every resource with its languages.
#
#   tests/windows/check_worker_pe.sh [EXE]   (default build/win32/bin/...)
#
# Prints one line per check and "PE checks: N passed, N failed"; exits
# non-zero when a check failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

exe=${1:-build/win32/bin/KeloMeeting.worker.exe}
script=res/cef_meeting.js
objdump=i686-w64-mingw32-objdump

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "not ok: $what"
    failed=$((failed + 1))
  fi
}

[ -f "$exe" ] || { echo "check_worker_pe: $exe missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$objdump" -f "$exe" >"$work/file"
"$objdump" -p "$exe" >"$work/headers"
wrestool -l "$exe" >"$work/resources"

has() { grep -Eq "$2" "$work/$1"; }
lacks() { ! grep -Eiq "$2" "$work/$1"; }
header() { grep -Eq "^$1[[:space:]]+$2\$" "$work/headers"; }
# Languages of one resource, sorted and joined by spaces.
languages() {
  sed -nE "s/^--type=$1 --name=$2 --language=([0-9]+) .*/\1/p" "$work/resources" |
    sort -n | paste -sd' '
}
resource_languages() { [ "$(languages "$1" "$2")" = "$3" ]; }
resource() {
  wrestool -x --raw --type="$1" --name="$2" --language="$3" "$exe"
}
utf16_resource_has() {
  resource "$1" "$2" "$3" | iconv -f UTF-16LE -t UTF-8 -c | grep -Fq "$4"
}
same_as_script() { cmp -s <(resource 256 1006 "$1") "$script"; }
# The value of string $2 in the version record of language $1: decoded from
# UTF-16 with NULs as line ends, it is the first line with text after the
# key's (which ends with the key: binary length fields come before it).
version_string() {
  resource 16 1 "$1" | iconv -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
    awk -v key="$2" 'found && $0 != "" { print; exit }
      substr($0, length($0) - length(key) + 1) == key { found = 1 }'
}
version_string_is() { [ "$(version_string "$1" "$2")" = "$3" ]; }

# Header
check "machine i386 (PE32)" has file 'file format pei-i386'
check "PE32 optional header" header Magic '010b.*'
check "GUI subsystem" header Subsystem '00000002[[:space:]]+\(Windows GUI\)'
check "large-address-aware" has headers 'large address aware'
check "dynamic base" has headers '^[[:space:]]+DYNAMIC_BASE$'
check "NX compatible" has headers '^[[:space:]]+NX_COMPAT$'
check "OS version 6.0" eval 'header MajorOSystemVersion 6 && header MinorOSystemVersion 0'
check "subsystem version 6.0" eval 'header MajorSubsystemVersion 6 && header MinorSubsystemVersion 0'

# Imports: the client's two libraries and CEF; no mingw runtime DLL.
for dll in CefIntegration.dll LogManager.dll libcef.dll; do
  check "imports $dll" has headers "DLL Name: $dll\$"
done
check "no mingw runtime DLL imported" lacks headers 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)'

# Icon group 103: eleven 32-bit bitmaps and one 256-pixel PNG.
check "icon group 103 (en-US)" resource_languages 14 103 1033
wrestool -x --type=14 --name=103 "$exe" >"$work/icon.ico" 2>/dev/null || true
icon_sizes() {
  icotool -l "$work/icon.ico" |
    sed -nE 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=32 .*/\1x\2/p' | paste -sd' '
}
check "icon sizes 16 to 256, 32 bits each" eval \
  '[ "$(icon_sizes)" = "16x16 20x20 24x24 32x32 40x40 48x48 64x64 72x72 96x96 128x128 180x180 256x256" ]'
# Where image |i| (from 0) starts in the .ico file.
image_offset() { od -An -tu4 -j$((6 + $1 * 16 + 12)) -N4 "$work/icon.ico" | tr -d ' '; }
png_icon() {
  [ "$(od -An -tx1 -j"$(image_offset 11)" -N4 "$work/icon.ico" | tr -d ' \n')" = 89504e47 ]
}
check "the 256-pixel image is a PNG" png_icon
bitmap_icons() {
  local i offset
  for i in $(seq 0 10); do
    offset=$(image_offset "$i")
    # BITMAPINFOHEADER: size 40, then 32 bits per pixel at offset 14.
    [ "$(od -An -tu4 -j"$offset" -N4 "$work/icon.ico" | tr -d ' ')" = 40 ] || return 1
    [ "$(od -An -tu2 -j$((offset + 14)) -N2 "$work/icon.ico" | tr -d ' ')" = 32 ] || return 1
  done
}
check "the other eleven images are 32-bit bitmaps" bitmap_icons

# Version record: one in English (United States), one in Chinese (Simplified).
check "version record in 1033 and 2052, once each" resource_languages 16 1 "1033 2052"
for language in 1033 2052; do
  for text in "Velmora" "KeloMeeting" "KeloMeeting.worker.exe"; do
    check "version record $language names $text" utf16_resource_has 16 1 $language "$text"
  done
done
check "version record 1033 is in English (040904b0)" utf16_resource_has 16 1 1033 040904b0
check "version record 2052 is in Chinese (080404b0)" utf16_resource_has 16 1 2052 080404b0
# Each language's own texts, compared as text: a resource script read in
# another code page than UTF-8 binds other characters.
while IFS='|' read -r language key text; do
  check "version record $language: $key is \"$text\"" version_string_is "$language" "$key" "$text"
done <<'TEXTS'
1033|FileDescription|KeloMeeting sub-process worker
1033|LegalCopyright|Copyright (C) Velmora. All rights reserved.
2052|FileDescription|KeloMeeting 子进程
2052|LegalCopyright|版权所有 (C) Velmora。保留所有权利。
TEXTS

# Manifest
check "manifest (en-US)" resource_languages 24 1 1033
resource 24 1 1033 >"$work/manifest" 2>/dev/null || true
check "manifest: Common Controls 6.0" eval \
  'grep -q "Microsoft.Windows.Common-Controls" "$work/manifest" && grep -q "version=\"6.0.0.0\"" "$work/manifest"'
check "manifest: asInvoker" grep -q 'level="asInvoker"' "$work/manifest"
for os in "e2011457-1546-43c5-a5fe-008deee3d3f0 Vista" \
  "35138b9a-5d96-4fbd-8e2d-a2440225f93a 7" \
  "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 8" \
  "1f676c76-80e1-4239-95bb-83d0f6d0da78 8.1" \
  "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 10"; do
  check "manifest: supports Windows ${os#* }" grep -q "{${os%% *}}" "$work/manifest"
done

# The extension script, byte for byte, in both languages.
check "script resource 256/1006 in 1033 and 2052" resource_languages 256 1006 "1033 2052"
for language in 1033 2052; do
  check "script resource $language is res/cef_meeting.js byte for byte" same_as_script $language
done
check "script has CR LF line ends" eval '[ "$(grep -c $'"'"'\r$'"'"' "$script")" = "$(wc -l <"$script")" ]'

echo "PE checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
