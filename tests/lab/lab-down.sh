#!/usr/bin/env bash
# Takes the lab down: ends the processes lab-up.sh started (only those), deletes the namespaces
# it made (their links go with them) and its files. Safe to run twice or without a lab.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.conf"
[ "$(id -u)" -eq 0 ] || { echo "lab-down: needs root" >&2; exit 1; }

if [ -f "$LAB_DIR/pids" ]; then
  while read -r pid; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done < "$LAB_DIR/pids"
  sleep 0.3
  while read -r pid; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  done < "$LAB_DIR/pids"
fi
if [ -f "$LAB_DIR/namespaces" ]; then
  while read -r name; do
    [ -n "$name" ] && ip netns del "$name" 2>/dev/null
  done < "$LAB_DIR/namespaces"
fi
if [ -f "$LAB_DIR/sysctl.saved" ]; then
  while read -r setting; do sysctl -qw "$setting"; done < "$LAB_DIR/sysctl.saved"
fi
rm -rf "/etc/netns/$MON" "$LAB_DIR"
echo "lab is down"
