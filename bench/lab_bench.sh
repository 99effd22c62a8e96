# Sourced by the lab benchmarks: the lab's names, the lab brought up when it is not (and taken
# down again at the end), a scratch folder in $work, and in_mon to run a command in the monitor
# namespace. Expects $root; call needs_tools HINT TOOL... then bring_up_lab.
source "$root/tests/lab/lab.conf"
needs_tools() {  # hint tool...
  local hint=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $*: $hint" >&2; exit 1; }
  done
}
bring_up_lab() {
  started_lab=""
  if ! ip netns list | grep -q "^$MON\b"; then
    "$root/tests/lab/lab-up.sh" >/dev/null
    started_lab=1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"; [ -z "$started_lab" ] || "$root/tests/lab/lab-down.sh" >/dev/null' EXIT
}
in_mon() { ip netns exec "$MON" "$@"; }
