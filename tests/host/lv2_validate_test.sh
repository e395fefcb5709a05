#!/usr/bin/env bash
# Runs lv2_validate over the generated .ttl files of an LV2 bundle; any error fails.
# Usage: lv2_validate_test.sh LV2_BUNDLE_DIR
set -uo pipefail
bundle=$1

command -v lv2_validate >/dev/null || { echo "lv2_validate is not installed (scripts/install-deps.sh)" >&2; exit 1; }

ttl_files=("$bundle"/*.ttl)
[ -e "${ttl_files[0]}" ] || { echo "no .ttl files in $bundle" >&2; exit 1; }

# The LV2 core and extension vocabularies come from the system's LV2 folders: only the bundles
# that define a vocabulary, not other plug-ins installed there, whose own faults are not ours.
vocabulary_class='lv2:Spec''ification'
vocabularies=()
for dir in /usr/lib/x86_64-linux-gnu/lv2 /usr/lib/lv2 /usr/local/lib/lv2; do
    for candidate in "$dir"/*.lv2; do
        [ -f "$candidate/manifest.ttl" ] && grep -q -E "$vocabulary_class|owl:Ontology" "$candidate/manifest.ttl" \
            && vocabularies+=("$candidate"/*.ttl)
    done
done
[ ${#vocabularies[@]} -gt 0 ] || { echo "no LV2 vocabulary bundles found (lv2-dev)" >&2; exit 1; }

# lv2_validate exits 0 whatever it finds: the verdict is its "error:" lines and its summary.
output=$(lv2_validate "${vocabularies[@]}" "${ttl_files[@]}" 2>&1)
status=$?
errors=$(echo "$output" | grep -c '^error:')
summary=$(echo "$output" | grep -E '^Found [0-9]+ errors? among' | tail -n 1)
found=$(echo "$summary" | sed -n 's/^Found \([0-9]*\) error.*/\1/p')

if [ $status -ne 0 ] || [ "$errors" -ne 0 ] || [ "$found" != "0" ]; then
    echo "$output" | grep -A 4 '^error:' | head -n 80
    echo "lv2_validate: ${found:-no} errors reported, $errors error lines, in ${ttl_files[*]} (exit $status)" >&2
    exit 1
fi
echo "lv2_validate: ${#ttl_files[@]} files, $summary"
