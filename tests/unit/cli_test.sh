#!/usr/bin/env bash
# Black-box checks of the command-line program: it links no Qt library, and "home" prepares the
# application folder with the shipped files.
set -euo pipefail
cli=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

if ldd "$cli" | grep -qi 'libQt'; then
  ldd "$cli" >&2
  fail "vantorix-cli links a Qt library"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(VANTORIX_HOME="$home/app" "$cli" home)
[ "$out" = "$home/app" ] || fail "home printed '$out'"
for f in vtxservices.dat sounds/pop.wav sounds/ready.wav sounds/stop.wav sounds/alert.wav \
         sounds/analize.wav Report/vtx.css Report/images/logo.jpg Report/images/online.gif; do
  [ -s "$home/app/$f" ] || fail "$f was not installed"
done

set +e
"$cli" scan --range 127.0.0.1-127.0.0.2 --metrics-listen " 127.0.0.1:9464" >/dev/null 2>&1
status=$?
set -e
[ $status -eq 2 ] || fail "a listen address with a leading blank exited $status, not 2"
set +e
"$cli" frobnicate >/dev/null 2>&1
status=$?
set -e
[ $status -eq 2 ] || fail "unknown command exited $status, not 2"
# The whole text first: grep -q would stop reading at the first match and the program, still
# writing, would end by SIGPIPE.
help=$("$cli" --help)
grep -q 'vantorix-cli scan' <<< "$help" || fail "--help shows no usage"
# Helps and the version on standard output with status 0; a wrong option named on standard
# error, with the usage, and status 2.
for asked in "--help" "--version" "scan --help" "watch -h" "help snmp"; do
  set +e
  $cli $asked > "$home/out" 2> "$home/err"
  status=$?
  set -e
  [ $status -eq 0 ] || fail "'$asked' exited $status, not 0"
  [ -s "$home/out" ] && [ ! -s "$home/err" ] || fail "'$asked' wrote not on standard output alone"
done
grep -Eq '^vantorix-cli [0-9]+\.[0-9]+\.[0-9]+$' <<< "$("$cli" --version)" || fail "--version: $("$cli" --version)"
set +e
"$cli" scan --range 10.0.0.1-10.0.0.2 --foo > "$home/out" 2> "$home/err"
status=$?
set -e
[ $status -eq 2 ] && [ ! -s "$home/out" ] || fail "a wrong option exited $status, or wrote on standard output"
[ "$(head -1 "$home/err")" = "vantorix-cli scan: unknown option --foo" ] || fail "a wrong option: $(head -1 "$home/err")"
grep -q '^Usage: vantorix-cli scan ' "$home/err" || fail "a wrong option is not followed by the usage"
for bad in "host" "host 10.0.0.1 --format xml" "ports 10.0.0.1 --no-trace" "report" \
           "scan --range 10.0.0.1-10.0.0.2 --report 1:7" "scan --profile x.vtx --report 0:60" \
           "scan --profile x.vtx --report 24" "scan --range 127.0.0.1-127.0.0.2 --metrics-listen 127.0.0.1:0" \
           "watch --host 127.0.0.1 --metrics-listen 224.0.0.1:9464" \
           "scan --range 127.0.0.1-127.0.0.2 --metrics-listen 255.255.255.255:9464"; do
  set +e
  $cli $bad >/dev/null 2>&1
  status=$?
  set -e
  [ $status -eq 2 ] || fail "'$bad' exited $status, not 2"
done
set +e
VANTORIX_HOME="$home/app" "$cli" report --profile "$home/missing.vtx" >/dev/null 2>&1
status=$?
set -e
[ $status -eq 4 ] || fail "report of a missing profile exited $status, not 4"
echo "cli checks passed"
