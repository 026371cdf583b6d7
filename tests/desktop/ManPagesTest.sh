#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# man --warnings prints every groff complaint; a clean page prints none.
set -euo pipefail
man=$1
shift
status=0
for page in "$@"; do
    complaints=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [[ -n $complaints ]]; then
        echo "$page:" >&2
        echo "$complaints" >&2
        status=1
    fi
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" -E UTF-8 -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
        if ! grep -q "^$section" <<<"$text"; then
            echo "$page: no $section section" >&2
            status=1
        fi
    done
done
exit $status
