#!/usr/bin/env bash
# Makes the Debian package with CPack, unpacks it into a scratch root as dpkg would install
# it, and loads the plug-ins from there: the LV2 through lv2info, the VST3 through
# tarnowick-inspect; the programs answer --help; every file lies where a Linux user expects.
# Usage: package_test.sh BUILD_DIR INSPECT_BINARY VERSION
set -uo pipefail
test_name=package_test
fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }

build_dir=$(cd "$1" && pwd)
inspect=$2
version=$3
uri="https://kestrune.example/plugins/tarnowick"
for tool in cpack dpkg-deb lv2info; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

(cd "$build_dir" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
package=$(ls "$work"/out/tarnowick_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "no package made: $(ls "$work/out")"
[ "$(dpkg-deb -f "$package" Package)" = tarnowick ] || fail "the package is not called tarnowick"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$package" Version), not $version"
dpkg-deb -f "$package" Depends | grep -q 'libc6' || fail "the package names no library it depends on"

root="$work/root"
dpkg-deb -x "$package" "$root" || fail "dpkg-deb cannot unpack $package"

for file in usr/lib/lv2/Tarnowick.lv2/manifest.ttl usr/lib/lv2/Tarnowick.lv2/libTarnowick.so \
            usr/lib/vst3/Tarnowick.vst3/Contents/x86_64-linux/Tarnowick.so \
            usr/bin/tarnowick usr/bin/tarnowick-render usr/bin/tarnowick-snapshot \
            usr/share/applications/tarnowick.desktop usr/share/icons/hicolor/scalable/apps/tarnowick.svg \
            usr/share/icons/hicolor/256x256/apps/tarnowick.png \
            usr/share/doc/tarnowick/copyright usr/share/doc/tarnowick/display-font-LICENSE.txt; do
    [ -f "$root/$file" ] || fail "the package has no /$file"
done
# Nothing of the build or the tests comes along.
unexpected=$(cd "$root" && find . -type f | grep -vE '^\./usr/(lib/lv2/Tarnowick\.lv2|lib/vst3/Tarnowick\.vst3|bin|share/(applications|icons|doc/tarnowick))/' || true)
[ -z "$unexpected" ] || fail "files outside the expected places: $unexpected"
grep -q '^Exec=tarnowick$' "$root/usr/share/applications/tarnowick.desktop" || fail "the menu entry does not start /usr/bin/tarnowick"
grep -q "doap:revision \"$version\"" "$root/usr/lib/lv2/Tarnowick.lv2/dsp.ttl" || fail "the LV2 description does not carry version $version"

# The LV2 from the unpacked root: the root first, then the system's specifications.
LV2_PATH="$root/usr/lib/lv2:/usr/lib/lv2" lv2info "$uri" >"$work/lv2info.log" 2>&1 || fail "lv2info cannot load it: $(tail -n 5 "$work/lv2info.log")"
grep -qF "$root/usr/lib/lv2/Tarnowick.lv2" "$work/lv2info.log" || fail "lv2info found another copy than the package's"
grep -q 'Drop Bass' "$work/lv2info.log" || fail "lv2info lists no factory preset"

"$inspect" "$root/usr/lib/vst3/Tarnowick.vst3" >"$work/inspect.log" 2>&1 || fail "tarnowick-inspect cannot load the VST3: $(tail -n 5 "$work/inspect.log")"
grep -q '^name: Tarnowick' "$work/inspect.log" || fail "the VST3 does not answer as Tarnowick"
grep -q '^57 parameters' "$work/inspect.log" || fail "the VST3 shows $(grep parameters "$work/inspect.log")"
grep -q "^version: $version\$" "$work/inspect.log" || fail "the VST3 says $(grep '^version' "$work/inspect.log"), not $version"

for program in tarnowick tarnowick-render tarnowick-snapshot; do
    timeout 20 "$root/usr/bin/$program" --help >"$work/help.log" 2>&1 || fail "$program --help fails: $(head -n 5 "$work/help.log")"
    grep -qi 'usage' "$work/help.log" || fail "$program --help prints no usage"
done
[ "$("$root/usr/bin/tarnowick" --version)" = "Tarnowick $version" ] || fail "the Standalone says it is $("$root/usr/bin/tarnowick" --version)"

echo "$test_name: $(basename "$package") unpacks to the usual places and its plug-ins load from there"
