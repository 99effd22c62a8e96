#!/usr/bin/env bash
# The Debian packages as a user meets them: made by scripts/build-deb.sh, checked as Debian
# checks packages (lintian, desktop-file-validate, systemd-analyze), installed with apt-get (the
# command line alone first, as a server takes it, then the windows), used from /usr/bin by a
# user without root (the raw sockets come from the package's helper, the only file that holds
# the right), and removed again. Needs root and the lab (a scan of its LAN and routed hosts). A
# machine that has one of the packages installed already is left alone (exit 77, skipped).
#   tests/install/install_test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lab/lab.conf"
build=${1:-$root/build}
fail() { echo "install test: $*" >&2; exit 1; }
packages=(vantorix vantorix-charts vantorix-cli)
installed() {  # package
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

for package in "${packages[@]}"; do
  if installed "$package"; then
    echo "install test: $package is installed on this machine; the test would remove it, so it does not run"
    exit 77
  fi
done
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {  # purges whatever of ours is installed, half-installed or removed and kept for purge
  local present=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.[iUFHWtc]' && present+=("$package")
  done
  [ ${#present[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${present[@]}" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mapfile -t debs < <("$root/scripts/build-deb.sh" "$build")
[ ${#debs[@]} -eq 3 ] || fail "build-deb.sh gave ${#debs[@]} packages: ${debs[*]}"
cli_deb=${debs[0]} charts_deb=${debs[1]} windows_deb=${debs[2]}
[ "$(dpkg-deb -f "$cli_deb" Package)" = vantorix-cli ] || fail "the first package is not vantorix-cli: $cli_deb"
[ "$(dpkg-deb -f "$charts_deb" Package)" = vantorix-charts ] || fail "the second is not vantorix-charts: $charts_deb"
[ "$(dpkg-deb -f "$windows_deb" Package)" = vantorix ] || fail "the last is not vantorix: $windows_deb"
echo "packages: ${debs[*]}"

# --- what each package holds ---
holds() {  # deb paths...
  local deb=$1
  shift
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
  for path in "$@"; do
    grep -qx "$path" "$work/contents" || fail "$(basename "$deb") lacks $path"
  done
}
holds "$cli_deb" /usr/bin/vantorix-cli /usr/libexec/vantorix/vantorix-icmp-helper \
  /usr/share/vantorix/vtxservices.dat /usr/share/vantorix/sounds/alert.wav \
  /usr/share/man/man1/vantorix-cli.1.gz /usr/share/man/man8/vantorix-watch@.service.8.gz \
  /usr/share/man/man8/hostorix-watch.service.8.gz /usr/share/bash-completion/completions/vantorix-cli \
  /usr/lib/systemd/system/vantorix-watch@.service /usr/lib/systemd/system/hostorix-watch.service \
  /usr/share/doc/vantorix-cli/copyright /usr/share/doc/vantorix-cli/changelog.Debian.gz \
  /usr/share/doc/vantorix-cli/README
holds "$charts_deb" /usr/bin/vantorix-charts /usr/share/man/man1/vantorix-charts.1.gz \
  /usr/share/doc/vantorix-charts/copyright
holds "$windows_deb" /usr/bin/vantorix /usr/bin/hostorix \
  /usr/share/applications/vantorix.desktop /usr/share/applications/hostorix.desktop \
  /usr/share/icons/hicolor/48x48/apps/vantorix.png /usr/share/icons/hicolor/64x64/apps/hostorix.png \
  /usr/share/icons/hicolor/128x128/apps/vantorix.png /usr/share/icons/hicolor/scalable/apps/hostorix.svg \
  /usr/share/icons/hicolor/16x16/apps/hostorix.png /usr/share/icons/hicolor/256x256/apps/vantorix.png \
  /usr/share/man/man1/vantorix.1.gz /usr/share/man/man1/hostorix.1.gz \
  /usr/share/doc/vantorix/copyright /usr/share/doc/vantorix/changelog.Debian.gz \
  /usr/share/metainfo/org.example.vantorix.metainfo.xml /usr/share/metainfo/org.example.hostorix.metainfo.xml
depends_on() {  # deb needed...
  local deb=$1 depends
  shift
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in "$@"; do
    grep -q "$needed" <<<"$depends" || fail "$(basename "$deb"): Depends lacks $needed: $depends"
  done
}
depends_on "$cli_deb" libc6 libsnmp40 libcurl4 libmicrohttpd12 libcap2-bin ieee-data
depends_on "$windows_deb" "vantorix-cli (= " "vantorix-charts (= " libqt6widgets6 qt6-translations-l10n
# A server takes the command line without a window toolkit.
! dpkg-deb -f "$cli_deb" Depends | grep -q -i 'qt' || fail "vantorix-cli depends on Qt: $(dpkg-deb -f "$cli_deb" Depends)"
lintian --fail-on error,warning --display-level '>=warning' "${debs[@]}" || fail "lintian found errors or warnings"

# --- the command line alone, as a server installs it ---
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$cli_deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not install vantorix-cli"; }
for package in vantorix vantorix-charts; do
  ! installed "$package" || fail "installing vantorix-cli brought $package too"
done
# The raw-socket right belongs to the helper alone; no program holds a capability.
[ -z "$(getcap /usr/bin/vantorix-cli)" ] || fail "/usr/bin/vantorix-cli holds a capability: $(getcap /usr/bin/vantorix-cli)"
helper=/usr/libexec/vantorix/vantorix-icmp-helper
[ "$(getcap "$helper")" = "$helper cap_net_raw=ep" ] || fail "the helper's capabilities: $(getcap "$helper")"
mkdir -p "$work/units"
cp /usr/lib/systemd/system/vantorix-watch@.service "$work/units/vantorix-watch@lab.service"
cp /usr/lib/systemd/system/hostorix-watch.service "$work/units/"
(cd "$work/units" && systemd-analyze verify --man=no vantorix-watch@lab.service hostorix-watch.service) \
  > "$work/verify" 2>&1 || { cat "$work/verify" >&2; fail "systemd-analyze refuses the units"; }
[ ! -s "$work/verify" ] || { cat "$work/verify" >&2; fail "systemd-analyze has remarks on the units"; }
# The manual pages as man shows them on an 80-column terminal: whole, and no line wider.
MANWIDTH=80 man -l /usr/share/man/man1/vantorix-cli.1.gz > "$work/page" 2>/dev/null
grep -q -- '--metrics-listen' "$work/page" || fail "the manual page lacks the options"
for page in /usr/share/man/man1/vantorix-cli.1.gz /usr/share/man/man8/vantorix-watch@.service.8.gz; do
  wide=$(MANWIDTH=80 man -l "$page" 2>/dev/null | awk 'length > 80' | wc -l)
  [ "$wide" -eq 0 ] || fail "$page has $wide lines wider than 80 columns"
done
/usr/bin/vantorix-cli --help > "$work/help" || fail "vantorix-cli --help failed"
grep -q "vantorix-cli scan" "$work/help" || fail "vantorix-cli --help gives no usage"
/usr/bin/vantorix-cli scan --help > "$work/help" 2> "$work/help.err" || fail "vantorix-cli scan --help failed"
grep -q -- "--metrics-listen" "$work/help" && [ ! -s "$work/help.err" ] || fail "vantorix-cli scan --help is not on standard output"
[ "$(/usr/bin/vantorix-cli --version)" = "vantorix-cli $(dpkg-deb -f "$cli_deb" Version | cut -d- -f1)" ] ||
  fail "vantorix-cli --version: $(/usr/bin/vantorix-cli --version)"

# Completion: the subcommands, and a subcommand's options.
complete_words() {  # words...
  bash -c 'source /usr/share/bash-completion/bash_completion
           source /usr/share/bash-completion/completions/vantorix-cli
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _vantorix_cli vantorix-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
           printf "%s\n" "${COMPREPLY[@]}"' completion "$@"
}
[ "$(complete_words vantorix-cli sc)" = "scan" ] || fail "completion of 'sc': $(complete_words vantorix-cli sc)"
[ "$(complete_words vantorix-cli watch --metrics-l)" = "--metrics-listen" ] || fail "completion of watch options"
[ "$(complete_words vantorix-cli tree --he)" = "--help" ] || fail "completion of a command's --help"

# A user without root sweeps the lab, its LAN and its routed hosts, with the installed program:
# the sockets come from the package's helper, and every host is found with its distance and
# class. Then as the service runs it: no new privileges, the right given as an ambient one.
home="$work/home"
mkdir "$home"
chown nobody:nogroup "$home"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
ranges=(--range "$PLAIN_IP-$WIN_IP" --range "$HOP1_IP-$HOP1_IP" --range "$HOP2_IP-$HOP2_IP"
        --range "$SILENT_IP-$SILENT_IP")
check_scan() {  # what output
  python3 - "$1" "$2" "$PLAIN_IP" "$WIN_IP" "$HOP1_IP" "$HOP2_IP" "$SILENT_IP" <<'PY' || exit 1
import json, sys
what, out, plain, win, hop1, hop2, silent = sys.argv[1:]
expected = {plain: ("ONLINE", "Stessa LAN", "NON WIN"), win: ("ONLINE", "Stessa LAN", "WINDOWS"),
            hop1: ("ONLINE", "01 Hop", "NON WIN"), hop2: ("ONLINE", "02 Hop", "NON WIN"),
            silent: ("ONLINE", "02 Hop", "NON WIN")}
nodes = {n["IPAddress"]: n for n in json.loads(out)["nodes"]}
got = {a: tuple(nodes.get(a, {}).get(k) for k in ("Status", "Distance", "OS")) for a in expected}
if got != expected:
    sys.exit(f"install test: {what}: {got}")
PY
}
out=$(ip netns exec "$MON" "${as_nobody[@]}" env HOME="$home" /usr/bin/vantorix-cli scan --home "$home/a" \
  "${ranges[@]}" --format json) || fail "the scan as nobody failed"
check_scan "a scan as nobody" "$out"
out=$(ip netns exec "$MON" "${as_nobody[@]}" --inh-caps=+net_raw --ambient-caps=+net_raw --no-new-privs \
  env HOME="$home" /usr/bin/vantorix-cli scan --home "$home/b" "${ranges[@]}" --format json) ||
  fail "the scan as the service runs it failed"
check_scan "a scan as the service runs it" "$out"

# The README's steps for two profiles, as the units run them: the unit's own command line with
# the ranges a drop-in gives, as a user of its own with the right as an ambient one, in a state
# folder of its own; the service makes each profile itself, and a restart reads it again.
unit_command() {  # instance ranges
  python3 - /usr/lib/systemd/system/vantorix-watch@.service "$1" "$2" <<'PY'
import re, shlex, sys
unit, instance, ranges = sys.argv[1:]
env, start = {}, None
for line in open(unit):
    key, _, value = line.strip().partition("=")
    if key == "Environment":
        env.update(word.split("=", 1) for word in shlex.split(value))
    elif key == "ExecStart":
        start = value
env.update({"VANTORIX_RANGES": ranges, "VANTORIX_CYCLES": "1", "VANTORIX_INTERVAL": "0"})
words = []
for word in shlex.split(start.replace("%i", instance)):
    if re.fullmatch(r"\$[A-Z_]+", word):
        words += env[word[1:]].split()  # $VAR: split into words, as systemd does
    else:
        words.append(re.sub(r"\$\{([A-Z_]+)\}", lambda m: env[m.group(1)], word))
print("\0".join(["VANTORIX_HOME=" + env["VANTORIX_HOME"]] + words), end="")
PY
}
install -d -o nobody -g nogroup -m 750 /var/lib/vantorix
for profile in casa ufficio casa; do
  mapfile -d '' command < <(unit_command "$profile" "--range $PLAIN_IP-$WIN_IP")
  (cd /var/lib/vantorix && ip netns exec "$MON" "${as_nobody[@]}" --inh-caps=+net_raw --ambient-caps=+net_raw \
    --no-new-privs env "${command[@]}" > "$work/unit.out" 2>&1) ||
    { cat "$work/unit.out" >&2; fail "the unit's command for profile $profile failed"; }
  [ "$(stat -c %U /var/lib/vantorix/$profile.vtx)" = nobody ] || fail "the profile $profile is not the service's own"
done
rm -rf /var/lib/vantorix

# The helper, started by nobody as a program of ours starts it: our request gets a raw ICMP
# socket; any other request, or a start without our socket pair, gets nothing.
"${as_nobody[@]}" /usr/bin/python3 - "$helper" < "$root/tests/install/helper_requests.py" ||
  fail "the helper answers requests wrongly"

# --- the windows beside it ---
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$charts_deb" "$windows_deb" \
  > "$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not install the windows"; }
for program in vantorix hostorix vantorix-charts; do
  [ -z "$(getcap "/usr/bin/$program")" ] || fail "/usr/bin/$program holds a capability: $(getcap "/usr/bin/$program")"
  # Without a display: the version is said and no window is tried.
  env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version | grep -qx "$program [0-9.]*" ||
    fail "$program --version does not say its version"
done
desktop-file-validate /usr/share/applications/vantorix.desktop /usr/share/applications/hostorix.desktop \
  > "$work/desktop" 2>&1 || { cat "$work/desktop" >&2; fail "desktop-file-validate refuses the entries"; }
[ ! -s "$work/desktop" ] || { cat "$work/desktop" >&2; fail "desktop-file-validate has remarks"; }
appstreamcli validate --no-net --pedantic /usr/share/metainfo/*.{vantorix,hostorix}.metainfo.xml > "$work/appstream" 2>&1 &&
  ! grep -q '^[EWIP]:' "$work/appstream" || { cat "$work/appstream" >&2; fail "appstreamcli has remarks on the metainfo"; }

# A plugin planted where QT_PLUGIN_PATH points, as any local user can: Qt loads it into the
# programs, and it must find no right there (no capability, no raw or packet socket).
plugin="$build/tests/install/probe-plugins/imageformats/libvtxprobe.so"
[ -f "$plugin" ] || fail "the probe plugin is not built: $plugin"
mkdir -p "$work/probe/imageformats" "$home/run"
cp "$plugin" "$work/probe/imageformats/"
chown nobody:nogroup "$home/run"
chmod 700 "$home/run"
report="$home/probe-report"
for program in vantorix hostorix; do
  timeout -k 5 30 ip netns exec "$MON" "${as_nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$home" \
    VANTORIX_HOME="$home/$program" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/run" \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$work/probe" VTX_PROBE_REPORT="$report" \
    "/usr/bin/$program" > "$work/$program.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    grep -q "^program=/usr/bin/$program " "$report" 2>/dev/null && break
    sleep 0.2
  done
  kill "$pid" 2>/dev/null || true  # a stop signal: the program closes in order
  wait "$pid" || true
  line=$(grep "^program=/usr/bin/$program " "$report") ||
    { cat "$work/$program.log" >&2; fail "the planted plugin never ran in /usr/bin/$program"; }
  [ "${line#* }" = "capeff=0000000000000000 raw=EPERM packet=EPERM" ] ||
    fail "the planted plugin found a right in /usr/bin/$program: $line"
done

# --- removed, then purged ---
# What the units made (DynamicUser keeps it under /var/lib/private), and a user's own profile.
mkdir -p /var/lib/private/vantorix /var/lib/private/hostorix/home
ln -sfn private/vantorix /var/lib/vantorix
echo kept > /var/lib/private/vantorix/casa.vtx
echo mine > "$work/mine.vtx"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${packages[@]}" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not remove the packages"; }
for path in /usr/bin/vantorix-cli /usr/bin/vantorix-charts /usr/share/vantorix /usr/share/applications/vantorix.desktop; do
  [ ! -e "$path" ] || fail "$path is still there after the removal"
done
dpkg-query -W -f='${db:Status-Abbrev}' vantorix-cli | grep -q '^rc' ||
  fail "after remove vantorix-cli is not left with its configuration (purge could not find it)"
[ -f /var/lib/private/vantorix/casa.vtx ] || fail "remove took the services' state; only purge may"
# Only vantorix-cli keeps something to purge (its units' state); the others leave nothing behind.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vantorix-cli > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not purge vantorix-cli after its removal"; }
for path in /var/lib/vantorix /var/lib/private/vantorix /var/lib/private/hostorix; do
  [ ! -e "$path" ] || fail "$path is still there after the purge"
done
[ "$(cat "$work/mine.vtx")" = mine ] || fail "the purge touched a user's file"
echo "install test: passed"
