#!/usr/bin/env bash
# The completion script on its own: stand-ins for bash-completion's helpers, then what it offers.
set -u
. "$1"
_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
_filedir() { COMPREPLY=("files:$1"); }
compopt() { :; }
failures=0
expect() {
    local want=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _tia
    local got="${COMPREPLY[*]}"
    [ "$got" = "$want" ] || { echo "FAIL: tia ${*:2}: got '$got', want '$want'"; failures=$((failures + 1)); }
}
expect "check" tia ch
expect "extract" tia ex
expect "--force" tia flags a.tia --fo
expect "--strict" tia pack --st
expect "terrain" tia pack --kind t
expect "png" tia extract a.tia --format p
expect "files:@(bmp|png)" tia pack ""
expect "files:@(tia)" tia check ""
expect "files:@(bmp|png)" tia extract a.tia -o ""
expect "files:@(csv|json)" tia pack --flags ""
expect "all" tia flags a.tia --set a
expect "3:pass 3:push" tia flags a.tia --set 3:p
expect "0-9:pass,target" tia flags a.tia --set 0-9:pass,t
expect "git-setup" tia gi
expect "--image" tia diff a.tia b.tia --im
expect "files:@(png)" tia diff a.tia b.tia --image ""
expect "files:@(png)" tia preview a.tia -o ""
expect "--scale" tia preview a.tia --sc
expect "files:@(tia)" tia merge a.tia ""
exit $((failures > 0))
