#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the completion tests: runs a completion function as bash does at a Tab.
# The test sets completion_function before it sources this file, and ends with
# exit $((failures > 0)).

failures=0
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$completion_function"
    echo "${COMPREPLY[*]}"
}
expect() {
    local expected=$1
    shift
    local got
    got=$(complete_line "$@")
    if [[ $got != "$expected" ]]; then
        echo "after '$*': expected '$expected', got '$got'" >&2
        failures=$((failures + 1))
    fi
}
