#!/usr/bin/env bash
# scripts/install-plugins.sh in an empty home: it installs both bundles, and --uninstall
# removes those two and nothing else (presets, settings and other plug-ins stay), and says
# where the presets are. Usage: install_plugins_test.sh SCRIPT BUILD_DIR
set -uo pipefail
test_name=install_plugins_test
fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }

script=$1
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

"$script" "$build_dir" >"$work/install.log" 2>&1 || fail "install failed: $(cat "$work/install.log")"
[ -f "$HOME/.lv2/Tarnowick.lv2/manifest.ttl" ] || fail "no LV2 bundle in ~/.lv2"
[ -d "$HOME/.vst3/Tarnowick.vst3/Contents" ] || fail "no VST3 bundle in ~/.vst3"

# What the user has besides: a preset, settings, another plug-in.
mkdir -p "$HOME/Music/Kestrune/Tarnowick" "$HOME/.config/Kestrune Data/Tarnowick" "$HOME/.lv2/Other.lv2"
echo '<Tarnowick/>' >"$HOME/Music/Kestrune/Tarnowick/Mine.xml"
echo '<Settings/>' >"$HOME/.config/Kestrune Data/Tarnowick/Settings.xml"
echo '# other' >"$HOME/.lv2/Other.lv2/manifest.ttl"

"$script" --uninstall >"$work/uninstall.log" 2>&1 || fail "uninstall failed: $(cat "$work/uninstall.log")"
[ ! -e "$HOME/.lv2/Tarnowick.lv2" ] || fail "the LV2 bundle is still there"
[ ! -e "$HOME/.vst3/Tarnowick.vst3" ] || fail "the VST3 bundle is still there"
for kept in "$HOME/Music/Kestrune/Tarnowick/Mine.xml" "$HOME/.config/Kestrune Data/Tarnowick/Settings.xml" \
            "$HOME/.lv2/Other.lv2/manifest.ttl"; do
    [ -f "$kept" ] || fail "uninstalling removed $kept"
done
grep -qF "$HOME/Music/Kestrune/Tarnowick" "$work/uninstall.log" || fail "it does not say where the presets stay: $(cat "$work/uninstall.log")"

# A bundle of that name that is not ours stays.
mkdir -p "$HOME/.lv2/Tarnowick.lv2"
echo '# someone else' >"$HOME/.lv2/Tarnowick.lv2/manifest.ttl"
"$script" --uninstall >"$work/again.log" 2>&1 || fail "a second uninstall failed"
[ -f "$HOME/.lv2/Tarnowick.lv2/manifest.ttl" ] || fail "uninstalling removed a bundle that is not ours"

echo "$test_name: installed both bundles and removed only them"
