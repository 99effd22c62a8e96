# Debian packages the project needs, and a function that installs the missing ones.
# Sourced by run-vantorix.sh and run-tests.sh.

VTX_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev qt6-qpa-plugins
  libsnmp-dev libcurl4-openssl-dev libmicrohttpd-dev zlib1g-dev libxcb1-dev libcli11-dev
  libmosquitto-dev
)
VTX_RUN_PACKAGES=(libcap2-bin tzdata fonts-dejavu-core qt6-translations-l10n ieee-data)
VTX_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev)
# The lab's peers and tools (tests/lab).
VTX_LAB_PACKAGES=(iproute2 iputils-ping iptables util-linux python3 python3-aiosmtpd snmpd snmp
                  samba samba-common-bin openssl openssh-server prometheus dnsmasq-base
                  tcpdump mosquitto mosquitto-clients)

# Making the Debian package (scripts/build-deb.sh) and checking it as Debian does (label
# "install": lintian, the desktop entries, the AppStream metainfo, the service units, the shell
# completion).
VTX_PACKAGE_PACKAGES=(dpkg-dev file)
VTX_INSTALL_PACKAGES=(lintian desktop-file-utils systemd bash-completion appstream)

# LibreOffice and Chromium, to open the exports as their readers do (test label "office").
VTX_OFFICE_PACKAGES=(libreoffice-writer-nogui libreoffice-calc-nogui chromium)

# Installs whichever of the named packages are not installed yet (as root, or through sudo).
vtx_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # Packages such as snmpd and samba must not start their services on this machine: the lab
  # runs its own copies inside its namespaces. A policy that forbids starting services is put
  # in place for the install when the machine has none.
  local policy=/usr/sbin/policy-rc.d added_policy=""
  if [ ! -e "$policy" ] && [ "$(id -u)" -eq 0 ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy" && chmod +x "$policy" && added_policy=1
  fi
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing and installing them needs root: ${missing[*]}" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  local status=0
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null || status=1
  [ -z "$added_policy" ] || rm -f "$policy"
  return $status
}

# Configures (once) and builds the tree in build/ with Ninja.
vtx_build() {
  local root=$1
  if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release || return 1
  fi
  cmake --build "$root/build"
}

# Configures (once) and builds the fuzzing tree in build-fuzz/ with Clang and sanitizers.
vtx_build_fuzz() {
  local root=$1
  if [ ! -f "$root/build-fuzz/build.ninja" ]; then
    CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVTX_FUZZ=ON || return 1
  fi
  cmake --build "$root/build-fuzz"
}
