#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every function in src/ fits in 80 lines and has a cyclomatic complexity of
# at most 20, so that it reads in one sitting. The complexity is pmccabe's
# traditional McCabe number: one more than the decisions, each case of a
# switch counted, && and || too. pmccabe's parser stumbles over some C++
# (its "too many }'s" notes); it still measures the functions, so the notes
# are shown but don't fail the check.
# Usage: complexity.sh SOURCE_DIR
set -euo pipefail
cd "$1"
max_lines=80
max_complexity=20

command -v pmccabe >/dev/null || { echo "complexity.sh needs pmccabe (scripts/deps.sh test)"; exit 1; }
mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) | sort)
notes=$(mktemp)
trap 'rm -f "$notes"' EXIT
report=$(pmccabe "${files[@]}" 2>"$notes") || { cat "$notes"; exit 1; }
sed 's/^/pmccabe: /' "$notes"

measured=$(printf '%s\n' "$report" | grep -c . || true)
# A format pmccabe no longer writes would pass everything silently.
if ((measured < 100)); then
    echo "pmccabe measured only $measured functions in src/"
    exit 1
fi

# Fields: modified and traditional complexity, statements, first line,
# lines, "file(line): function".
over=$(printf '%s\n' "$report" | awk -F'\t' -v c="$max_complexity" -v l="$max_lines" \
    '$2 > c || $5 > l { name = $6; sub(/\([0-9]+\): /, ": ", name)
                         printf "%s\t%d lines, complexity %d\n", name, $5, $2 }')
failed=0
while IFS=$'\t' read -r name what; do
    [ -n "$name" ] || continue
    echo "over $max_lines lines or complexity $max_complexity: $name ($what)"
    failed=1
done <<<"$over"
if ((failed)); then exit 1; fi
echo "$measured functions, none over $max_lines lines or complexity $max_complexity"
