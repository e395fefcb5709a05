#!/usr/bin/env bash
# Runs lv2_validate over the generated .ttl files of an LV2 bundle; any error fails.
# Usage: lv2_validate_test.sh LV2_BUNDLE_DIR
set -uo pipefail
bundle=$1

command -v lv2_validate >/dev/null || { echo "lv2_validate is not installed (scripts/install-deps.sh)" >&2; exit 1; }

ttl_files=("$bundle"/*.ttl)
[ -e "${ttl_files[0]}" ] || { echo "no .ttl files in $bundle" >&2; exit 1; }

# The core and extension specifications come from the system's LV2 folders.
specs=()
for dir in /usr/lib/x86_64-linux-gnu/lv2 /usr/lib/lv2 /usr/local/lib/lv2; do
    [ -d "$dir" ] && specs+=("$dir"/*.lv2/*.ttl)
done

output=$(lv2_validate "${specs[@]}" "${ttl_files[@]}" 2>&1)
status=$?
echo "$output" | grep -v '^$' | grep -i -E 'error|warning' | head -n 50
errors=$(echo "$output" | grep -c -i 'error')

if [ $status -ne 0 ] || [ "$errors" -ne 0 ]; then
    echo "lv2_validate: $errors errors in ${ttl_files[*]} (exit $status)" >&2
    exit 1
fi
echo "lv2_validate: ${#ttl_files[@]} files, no errors"
