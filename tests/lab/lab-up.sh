#!/usr/bin/env bash
# Brings the project's test network up: namespaces, links, routers and real peers, each checked
# with an independent probe. Safe to run twice: it takes any earlier lab down first.
# Needs root. Everything it starts or makes is recorded under $LAB_DIR for lab-down.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.conf"
[ "$(id -u)" -eq 0 ] || { echo "lab-up: needs root" >&2; exit 1; }

"$here/lab-down.sh" >/dev/null 2>&1 || true
mkdir -p "$LAB_DIR"/{run,mail,samba}
: > "$LAB_DIR/pids"
: > "$LAB_DIR/namespaces"

ns() { ip netns exec "$@"; }
fail() { echo "lab-up: $*" >&2; exit 1; }

add_ns() {
  ip netns add "$1"
  echo "$1" >> "$LAB_DIR/namespaces"
  ns "$1" ip link set lo up
}

# A namespace with eth0 on a bridge of vtx-lan and an address.
on_bridge() {  # namespace bridge address/prefix [interface]
  local name=$1 bridge=$2 address=$3 dev=${4:-eth0}
  local port="p$(echo "$name$dev" | md5sum | cut -c1-12)"
  ns vtx-lan ip link add "$port" type veth peer name "$dev" netns "$name"
  ns vtx-lan ip link set "$port" master "$bridge" up
  ns "$name" ip addr add "$address" dev "$dev"
  ns "$name" ip link set "$dev" up
}

# A point-to-point link between two namespaces.
link() {  # ns1 dev1 address1 ns2 dev2 address2
  ns "$1" ip link add "$2" type veth peer name "$5" netns "$4"
  ns "$1" ip addr add "$3" dev "$2"
  ns "$4" ip addr add "$6" dev "$5"
  ns "$1" ip link set "$2" up
  ns "$4" ip link set "$5" up
}

host() {  # namespace address gateway
  add_ns "$1"
  on_bridge "$1" br1 "$2/24"
  ns "$1" ip route add default via "$3"
}

start() {  # namespace command... : runs in the background, records the PID
  local name=$1
  shift
  ip netns exec "$name" setsid "$@" >>"$LAB_DIR/run/$name.log" 2>&1 < /dev/null &
  echo $! >> "$LAB_DIR/pids"
}

router() {
  ns "$1" sysctl -qw net.ipv4.ip_forward=1
  ns "$1" sysctl -qw net.ipv4.icmp_ratelimit=0
}

# --- switches ---
add_ns vtx-lan
for bridge in br1 br2; do
  ns vtx-lan ip link add "$bridge" type bridge
  ns vtx-lan ip link set "$bridge" up
done

# --- the monitor ---
add_ns "$MON"
on_bridge "$MON" br1 "$MON_IP/24"
ns "$MON" ip route add default via "$R1_LAN"
ns "$MON" ip route add "$MANY_NET" dev eth0 src "$MON_IP"
# Room for the scale block's 1022 neighbours: the neighbour table's limits are the machine's,
# shared by every namespace. The old values are kept for lab-down.sh.
for level in 1 2 3; do
  echo "net.ipv4.neigh.default.gc_thresh$level=$(sysctl -n net.ipv4.neigh.default.gc_thresh$level)"
done > "$LAB_DIR/sysctl.saved"
sysctl -qw net.ipv4.neigh.default.gc_thresh1=4096 net.ipv4.neigh.default.gc_thresh2=8192 \
  net.ipv4.neigh.default.gc_thresh3=16384
mkdir -p "/etc/netns/$MON"
cat > "/etc/netns/$MON/hosts" <<HOSTS
127.0.0.1 localhost
$PLAIN_IP plain.vtxlab
$SNMP_IP snmp.vtxlab
$NBT_IP labpc1.vtxlab
$SMTP_IP mail.vtxlab
$SVC_IP svc.vtxlab
$R1_LAN r1.vtxlab
10.199.2.2 r2.vtxlab
$HOP1_IP hop1.vtxlab
$HOP2_IP hop2.vtxlab
$SILENT_IP silent.vtxlab
$UPDATE_IP update.vtxlab
HOSTS
# A name as a hostile resolver could give it: an OSC title, a bell, a clear-screen sequence, a
# surrogate and an overlong form. The program must show it without obeying it.
printf '%s evil\033]0;owned\007\033[2J\355\240\200\340\200\257.vtxlab\n' "$ODD_IP" \
  >> "/etc/netns/$MON/hosts"
# A name that is markup: the report pages must show it as text. vtx-gone has it, the host the
# tests switch off, so that its page shows both states under this name.
printf '%s gone"><img/src=x/onerror=alert(1)><script>alert(2)</script>.vtxlab\n' "$GONE_IP" \
  >> "/etc/netns/$MON/hosts"
# The lab's own name server; nothing outside the lab is asked.
echo "nameserver $DNS_IP" > "/etc/netns/$MON/resolv.conf"

# --- routers ---
add_ns vtx-r1
on_bridge vtx-r1 br1 "$R1_LAN/24" eth0
on_bridge vtx-r1 br2 10.199.2.1/24 eth1
router vtx-r1
ns vtx-r1 ip route add 10.199.3.0/24 via 10.199.2.2
ns vtx-r1 ip route add 10.199.8.0/24 via 10.199.2.3
add_ns vtx-r2
on_bridge vtx-r2 br2 10.199.2.2/24 eth0
ns vtx-r2 ip route add default via 10.199.2.1
router vtx-r2
add_ns vtx-r3
on_bridge vtx-r3 br2 10.199.2.3/24 eth0
ns vtx-r3 ip route add default via 10.199.2.1
router vtx-r3
ns vtx-r3 iptables -A OUTPUT -p icmp --icmp-type time-exceeded -j DROP

# --- hosts on the LAN ---
host vtx-plain "$PLAIN_IP" "$R1_LAN"
host vtx-snmp "$SNMP_IP" "$R1_LAN"
host vtx-snmp2 "$SNMP2_IP" "$R1_LAN"
host vtx-nbt "$NBT_IP" "$R1_LAN"
host vtx-win "$WIN_IP" "$R1_LAN"
host vtx-smtp "$SMTP_IP" "$R1_LAN"
host vtx-odd "$ODD_IP" "$R1_LAN"
host vtx-svc "$SVC_IP" "$R1_LAN"
host vtx-mute "$MUTE_IP" "$R1_LAN"
host vtx-filtered "$FILTERED_IP" "$R1_LAN"
ns vtx-filtered iptables -A INPUT -p tcp --syn -j DROP
host vtx-late "$LATE_IP" "$R1_LAN"
host vtx-gone "$GONE_IP" "$R1_LAN"
ns vtx-late ip link set eth0 down
host vtx-udponly "$UDPONLY_IP" "$R1_LAN"
ns vtx-udponly iptables -A INPUT -p icmp --icmp-type echo-request -j DROP
ns vtx-udponly sysctl -qw net.ipv4.icmp_ratelimit=0
host vtx-tcponly "$TCPONLY_IP" "$R1_LAN"
ns vtx-tcponly iptables -A INPUT -p icmp --icmp-type echo-request -j DROP
ns vtx-tcponly iptables -A INPUT -p udp -j DROP
host vtx-update "$UPDATE_IP" "$R1_LAN"
host vtx-hostile "$HOSTILE_SNMP_IP" "$R1_LAN"
host vtx-chatter1 "$CHATTER1_IP" "$R1_LAN"
host vtx-chatter2 "$CHATTER2_IP" "$R1_LAN"
for host_mac in "vtx-plain $PLAIN_MAC" "vtx-snmp $SNMP_MAC" "vtx-win $WIN_MAC" "vtx-svc $SVC_MAC"; do
  set -- $host_mac
  ns "$1" ip link set eth0 address "$2"
  ns "$1" ip link show eth0 | grep -qi "link/ether $2" || fail "$1 did not take the hardware address $2"
done

# --- hosts behind routers ---
add_ns vtx-hop1
on_bridge vtx-hop1 br2 "$HOP1_IP/24"
ns vtx-hop1 ip route add default via 10.199.2.1
add_ns vtx-hop2
link vtx-r2 eth1 10.199.3.1/24 vtx-hop2 eth0 "$HOP2_IP/24"
ns vtx-hop2 ip route add default via 10.199.3.1
add_ns vtx-silent
link vtx-r3 eth1 10.199.8.1/24 vtx-silent eth0 "$SILENT_IP/24"
ns vtx-silent ip route add default via 10.199.8.1

# --- the central monitoring server ---
add_ns vtx-prom
link vtx-r1 eth2 10.199.9.1/24 vtx-prom eth0 "$PROM_IP/24"
ns vtx-prom ip route add default via 10.199.9.1

# --- the name server ---
add_ns vtx-dns
link vtx-r1 eth3 10.199.10.1/24 vtx-dns eth0 "$DNS_IP/24"
ns vtx-dns ip route add default via 10.199.10.1

# --- the scale block: 1022 addresses on one interface ---
add_ns vtx-many
on_bridge vtx-many br1 "10.199.4.1/22"
python3 - "$LAB_DIR/many.batch" <<'PY'
import ipaddress, sys
net = ipaddress.ip_network("10.199.4.0/22")
with open(sys.argv[1], "w") as out:
    for address in list(net.hosts())[1:]:
        out.write(f"addr add {address}/22 dev eth0\n")
PY
ns vtx-many ip -batch "$LAB_DIR/many.batch"
ns vtx-many ip route add 10.199.1.0/24 dev eth0

# --- peers ---
ns vtx-win sysctl -qw net.ipv4.icmp_echo_ignore_all=1
start vtx-win /usr/bin/python3 "$here/echo_responder.py"

for agent in "vtx-snmp $SNMP_IP $COMMUNITY" "vtx-snmp2 $SNMP2_IP $OTHER_COMMUNITY"; do
  set -- $agent
  cat > "$LAB_DIR/$1.conf" <<SNMPD
agentAddress udp:$2:161
rocommunity $3
sysDescr Vantorix lab agent $1
sysName $1.vtxlab
pass_persist .1.3.6.1.4.1.77.1 /usr/bin/python3 $here/lanmgr_agent.py .1.3.6.1.4.1.77.1
pass_persist .1.3.6.1.2.1.25.4.1 /usr/bin/python3 $here/lanmgr_agent.py .1.3.6.1.2.1.25.4.1
pass_persist .1.3.6.1.2.1.25.3.2 /usr/bin/python3 $here/lanmgr_agent.py .1.3.6.1.2.1.25.3.2
pass_persist .1.3.6.1.2.1.25.3.5 /usr/bin/python3 $here/lanmgr_agent.py .1.3.6.1.2.1.25.3.5
SNMPD
  if [ "$1" = vtx-snmp ]; then
    # SNMPv2c and v3 through snmpd.conf's own directives: a v2c-only community, and two users
    cat >> "$LAB_DIR/$1.conf" <<SNMPD
com2sec v2only default $V2C_COMMUNITY
group v2onlygroup v2c v2only
view all included .1
access v2onlygroup "" v2c noauth exact all none none
createUser $V3_PRIV_USER SHA "$V3_PRIV_AUTH_PASS" AES "$V3_PRIV_PRIV_PASS"
rouser $V3_PRIV_USER priv
createUser $V3_AUTH_USER SHA-256 "$V3_AUTH_PASS"
rouser $V3_AUTH_USER auth
SNMPD
  fi
  start "$1" /usr/sbin/snmpd -f -Lo -C -c "$LAB_DIR/$1.conf" -p "$LAB_DIR/run/$1.pid" \
    -M /dev/null -m "" --persistentDir="$LAB_DIR/run/$1" -I -hr_device,hr_print
done

# A stock agent as a Linux host, a printer or a NAS runs it: net-snmp with the whole MIB and no
# helper script (so no LAN Manager MIB), one router away.
cat > "$LAB_DIR/vtx-hop1.conf" <<SNMPD
agentAddress udp:$HOP1_IP:161
rocommunity $STOCK_COMMUNITY
SNMPD
start vtx-hop1 /usr/sbin/snmpd -f -Lo -C -c "$LAB_DIR/vtx-hop1.conf" -p "$LAB_DIR/run/vtx-hop1.pid" \
  -M /dev/null -m "" --persistentDir="$LAB_DIR/run/vtx-hop1"

cat > "$LAB_DIR/smb.conf" <<SMB
[global]
  netbios name = $NBT_NAME
  workgroup = $NBT_GROUP
  interfaces = $NBT_IP/24
  bind interfaces only = yes
  disable netbios = no
  local master = no
  domain master = no
  preferred master = no
  lock directory = $LAB_DIR/samba/lock
  state directory = $LAB_DIR/samba/state
  cache directory = $LAB_DIR/samba/cache
  pid directory = $LAB_DIR/samba/pid
  private dir = $LAB_DIR/samba/private
  ncalrpc dir = $LAB_DIR/samba/ncalrpc
  log file = $LAB_DIR/run/nmbd.log
SMB
mkdir -p "$LAB_DIR"/samba/{lock,state,cache,pid,private,ncalrpc}
start vtx-nbt /usr/sbin/nmbd --foreground --no-process-group -s "$LAB_DIR/smb.conf"

start vtx-smtp /usr/bin/python3 "$here/smtp_sink.py" "$SMTP_IP" 25 "$LAB_DIR/mail" "$REFUSED_RCPT"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=mail.vtxlab" \
  -keyout "$LAB_DIR/smtp.key" -out "$LAB_DIR/smtp.crt" >/dev/null 2>&1
start vtx-smtp /usr/bin/python3 "$here/smtp_sink.py" "$SMTP_IP" "$SMTP_TLS_PORT" "$LAB_DIR/mail" \
  "$REFUSED_RCPT" "$LAB_DIR/smtp.crt" "$LAB_DIR/smtp.key"

# The webhook endpoint, in plain HTTP and in HTTPS with a certificate for its address.
mkdir -p "$LAB_DIR/hooks"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=hooks.vtxlab" \
  -addext "subjectAltName=IP:$SMTP_IP,DNS:hooks.vtxlab" \
  -keyout "$LAB_DIR/hooks.key" -out "$LAB_DIR/hooks.crt" >/dev/null 2>&1
start vtx-smtp /usr/bin/python3 "$here/webhook_sink.py" "$SMTP_IP" "$WEBHOOK_PORT" "$LAB_DIR/hooks/$WEBHOOK_PORT.jsonl"
start vtx-smtp /usr/bin/python3 "$here/webhook_sink.py" "$SMTP_IP" "$WEBHOOK_TLS_PORT" \
  "$LAB_DIR/hooks/$WEBHOOK_TLS_PORT.jsonl" "$LAB_DIR/hooks.crt" "$LAB_DIR/hooks.key"

# Debian's stock MQTT broker, with a user and password, in plain MQTT and over TLS with a
# certificate for its address. It runs as root here (it would otherwise drop to the user
# "mosquitto", who cannot read the lab's files). The client side of the credentials is
# mqtt.credentials: the user name on the first line, the password on the second.
mkdir -p "$LAB_DIR/mqtt"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=mqtt.vtxlab" \
  -addext "subjectAltName=IP:$SMTP_IP,DNS:mqtt.vtxlab" \
  -keyout "$LAB_DIR/mqtt.key" -out "$LAB_DIR/mqtt.crt" >/dev/null 2>&1
mosquitto_passwd -b -c "$LAB_DIR/mqtt/passwd" "$MQTT_USER" "$MQTT_PASS"
(umask 077; printf '%s\n%s\n' "$MQTT_USER" "$MQTT_PASS" > "$LAB_DIR/mqtt.credentials")
cat > "$LAB_DIR/mqtt/mosquitto.conf" <<MQTT
user root
per_listener_settings false
allow_anonymous false
password_file $LAB_DIR/mqtt/passwd
persistence false
log_dest file $LAB_DIR/mqtt/mosquitto.log
listener $MQTT_PORT $SMTP_IP
listener $MQTT_TLS_PORT $SMTP_IP
certfile $LAB_DIR/mqtt.crt
keyfile $LAB_DIR/mqtt.key
MQTT
start vtx-smtp /usr/sbin/mosquitto -c "$LAB_DIR/mqtt/mosquitto.conf"

# The banner host: a real sshd and SMTP server beside our small TCP servers.
start vtx-svc /usr/bin/python3 "$here/tcp_peers.py" "$SVC_IP" 13:daytime 21:greeting 80:http-server \
  443:http-plain
start vtx-svc /usr/bin/python3 "$here/smtp_sink.py" "$SVC_IP" 25 "$LAB_DIR/mail" "$REFUSED_RCPT"
ssh-keygen -q -t ed25519 -N "" -f "$LAB_DIR/ssh_host_key"
mkdir -p /run/sshd
cat > "$LAB_DIR/sshd_config" <<SSHD
ListenAddress $SVC_IP
Port 22
HostKey $LAB_DIR/ssh_host_key
PidFile $LAB_DIR/run/sshd.pid
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
SSHD
start vtx-svc /usr/sbin/sshd -D -e -f "$LAB_DIR/sshd_config"
start vtx-mute /usr/bin/python3 "$here/tcp_peers.py" "$MUTE_IP" 21:mute
start vtx-hostile /usr/bin/python3 "$here/hostile_snmp.py" "$HOSTILE_SNMP_IP" 161 "$COMMUNITY"
start vtx-tcponly /usr/bin/python3 "$here/tcp_peers.py" "$TCPONLY_IP" 8080:mute
printf 'VTXVersion=2.5035\nURL=http://%s/download\n' "$UPDATE_IP" > "$LAB_DIR/update-answer"
start vtx-update /usr/bin/python3 "$here/update_server.py" "$UPDATE_IP" 80 "$LAB_DIR/update-answer" \
  "$LAB_DIR/update-requests"

reverse() { echo "$1" | awk -F. '{print $4"."$3"."$2"."$1".in-addr.arpa"}'; }
start vtx-dns /usr/sbin/dnsmasq --keep-in-foreground --no-hosts --no-resolv --bind-interfaces \
  --listen-address="$DNS_IP" --port=53 --pid-file= --user=nobody --group=nogroup \
  --local=/199.10.in-addr.arpa/ --local=/vtxlab/ --log-facility=- \
  --ptr-record="$(reverse 10.199.2.3),r3.vtxlab" \
  --ptr-record="$(reverse "$WIN_IP"),winbox.vtxlab" \
  --ptr-record="$(reverse "$PLAIN_IP"),dns-plain.vtxlab" \
  --ptr-record="$(reverse "$FILTERED_IP"),bad\!name.vtxlab"

# The busy LAN's background traffic: one host pings another, one pings the monitor, each 100
# requests a second, from bring-up to take-down. (The preload lets ping catch up after it woke
# late, which keeps the rate on a loaded machine.)
start vtx-chatter1 ping -q -l 10 -i "$CHATTER_INTERVAL" "$CHATTER2_IP"
start vtx-chatter2 ping -q -l 10 -i "$CHATTER_INTERVAL" "$MON_IP"

mkdir -p "$LAB_DIR/prometheus"
# The README's alert rules as shipped, on the lab's clock: no waiting "for", and "stale" after
# 6 s instead of twice a 600 s interval.
sed -e 's/for: [0-9]*m/for: 0s/' -e 's/> 1200/> 6/' "$here/../../docs/prometheus/vantorix-alerts.yml" \
  > "$LAB_DIR/vantorix-alerts.yml"
promtool check rules "$LAB_DIR/vantorix-alerts.yml" >/dev/null || fail "promtool refuses the alert rules"
cat > "$LAB_DIR/prometheus.yml" <<PROM
global:
  scrape_interval: 1s
  scrape_timeout: 1s
  evaluation_interval: 1s
rule_files: ['$LAB_DIR/vantorix-alerts.yml']
scrape_configs:
  - job_name: vantorix
    static_configs:
      - targets: ['$MON_IP:$METRICS_PORT']
        labels: {site: lab}
  - job_name: hostorix
    static_configs:
      - targets: ['$MON_IP:$WATCH_METRICS_PORT']
        labels: {site: lab}
PROM
promtool check config "$LAB_DIR/prometheus.yml" >/dev/null || fail "promtool refuses the lab's Prometheus configuration"
start vtx-prom /usr/bin/prometheus --config.file="$LAB_DIR/prometheus.yml" \
  --storage.tsdb.path="$LAB_DIR/prometheus" --web.listen-address="$PROM_IP:$PROM_PORT" \
  --storage.tsdb.retention.time=1h

# --- independent checks ---
wait_for() {  # what, command...: retries for up to 15 s
  local t0=$SECONDS
  local what=$1
  shift
  for _ in $(seq 1 75); do
    if "$@" >/dev/null 2>&1; then [ $((SECONDS - t0)) -lt 3 ] || echo "lab-up: $what took $((SECONDS - t0)) s" >&2; return 0; fi
    sleep 0.2
  done
  fail "$what did not come up"
}
for address in "$PLAIN_IP" "$ODD_IP" "$SVC_IP" "$MUTE_IP" "$FILTERED_IP" "$SNMP_IP" "$SNMP2_IP" "$NBT_IP" "$WIN_IP" "$SMTP_IP" "$GONE_IP" \
               "$HOP1_IP" "$HOP2_IP" "$SILENT_IP" 10.199.4.1 10.199.5.77 10.199.7.254; do
  wait_for "ping $address" ns "$MON" ping -c1 -W1 "$address"
done
if ns "$MON" ping -c1 -W1 "$LATE_IP" >/dev/null 2>&1; then fail "$LATE_IP answers but should be down"; fi
wait_for "TTL 128 from the responder" sh -c "ip netns exec $MON ping -c1 -W1 $WIN_IP | grep -q 'ttl=128'"
wait_for "snmpd ($COMMUNITY)" ns "$MON" snmpget -v1 -c "$COMMUNITY" -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0
wait_for "snmpd ($V2C_COMMUNITY, v2c)" ns "$MON" snmpget -v2c -c "$V2C_COMMUNITY" -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0
if ns "$MON" snmpget -v1 -c "$V2C_COMMUNITY" -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0 >/dev/null 2>&1; then
  fail "the v2c-only community $V2C_COMMUNITY is answered through SNMPv1"
fi
wait_for "snmpd ($V3_PRIV_USER, authPriv)" ns "$MON" snmpget -v3 -l authPriv -u "$V3_PRIV_USER" -a SHA -A "$V3_PRIV_AUTH_PASS" \
  -x AES -X "$V3_PRIV_PRIV_PASS" -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0
wait_for "snmpd ($V3_AUTH_USER, authNoPriv)" ns "$MON" snmpget -v3 -l authNoPriv -u "$V3_AUTH_USER" -a SHA-256 -A "$V3_AUTH_PASS" \
  -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0
if ns "$MON" snmpget -v3 -l authPriv -u "$V3_AUTH_USER" -a SHA-256 -A "$V3_AUTH_PASS" -x AES -X "$V3_AUTH_PASS" \
    -t 1 -r 0 "$SNMP_IP" 1.3.6.1.2.1.1.1.0 >/dev/null 2>&1; then
  fail "$V3_AUTH_USER is answered through authPriv"
fi
wait_for "snmpd ($OTHER_COMMUNITY)" ns "$MON" snmpget -v1 -c "$OTHER_COMMUNITY" -t 1 -r 0 "$SNMP2_IP" 1.3.6.1.2.1.1.1.0
wait_for "the stock snmpd ($STOCK_COMMUNITY)" ns "$MON" snmpget -v1 -c "$STOCK_COMMUNITY" -t 1 -r 0 "$HOP1_IP" 1.3.6.1.2.1.1.1.0
if ns "$MON" snmpget -v1 -c "$STOCK_COMMUNITY" -t 1 -r 0 -On "$HOP1_IP" .1.3.6.1.4.1.77.1.2.24.0 2>/dev/null | grep -q INTEGER; then
  fail "the stock snmpd serves a LAN Manager MIB"
fi
wait_for "the LAN Manager subtree" sh -c "ip netns exec $MON snmpget -v1 -c $COMMUNITY -t 1 -r 0 -On $SNMP_IP .1.3.6.1.4.1.77.1.2.24.0 | grep -q 'INTEGER: 2'"
wait_for "the printer row" sh -c "ip netns exec $MON snmpget -v1 -c $COMMUNITY -t 1 -r 0 -On $SNMP_IP .1.3.6.1.2.1.25.3.2.1.2.1 .1.3.6.1.2.1.25.3.5.1.2.1 | tr '\n' ' ' | grep -q '25.3.1.5 .*STRING: \"H\"'"
wait_for "the hostile agent" sh -c "ip netns exec $MON snmpget -v1 -c $COMMUNITY -t 1 -r 0 -On $HOSTILE_SNMP_IP .1.3.6.1.2.1.2.1.0 | grep -q 1000000"
wait_for "nmbd" sh -c "ip netns exec $MON nmblookup -s /dev/null -A $NBT_IP | grep -q $NBT_NAME"
wait_for "SMTP sink" ns "$MON" /usr/bin/python3 -c "import smtplib; smtplib.SMTP('$SMTP_IP', 25, timeout=2).quit()"
wait_for "SMTP sink with STARTTLS" ns "$MON" /usr/bin/python3 -c "
import smtplib, ssl
s = smtplib.SMTP('$SMTP_IP', $SMTP_TLS_PORT, timeout=2)
s.starttls(context=ssl._create_unverified_context())
s.quit()"
wait_for "the webhook endpoint" ns "$MON" /usr/bin/python3 -c "
import urllib.request
urllib.request.urlopen(urllib.request.Request('http://$SMTP_IP:$WEBHOOK_PORT/probe', data=b'x'), timeout=2)"
wait_for "the webhook endpoint over HTTPS" ns "$MON" /usr/bin/python3 -c "
import ssl, urllib.request
context = ssl.create_default_context(cafile='$LAB_DIR/hooks.crt')
urllib.request.urlopen(urllib.request.Request('https://$SMTP_IP:$WEBHOOK_TLS_PORT/probe', data=b'x'), timeout=2,
                       context=context)"
# The broker: a retained message goes through it and back, on each port, and a client without
# user name is refused. The message is cleared afterwards so that tests start from no message.
mqtt() {  # command port [options...]: a mosquitto client from the monitor, with the user
  local command=$1 port=$2
  shift 2
  local tls=()
  [ "$port" = "$MQTT_TLS_PORT" ] && tls=(--cafile "$LAB_DIR/mqtt.crt")
  ip netns exec "$MON" "$command" -h "$SMTP_IP" -p "$port" "${tls[@]}" -u "$MQTT_USER" -P "$MQTT_PASS" "$@"
}
mqtt_round_trip() {  # port payload
  mqtt mosquitto_pub "$1" -t vtxlab/bringup -r -q 1 -m "$2" &&
    [ "$(mqtt mosquitto_sub "$1" -t vtxlab/bringup -C 1 -W 3)" = "$2" ]
}
wait_for "the MQTT broker" mqtt_round_trip "$MQTT_PORT" "plain $$"
wait_for "the MQTT broker over TLS" mqtt_round_trip "$MQTT_TLS_PORT" "tls $$"
if ns "$MON" mosquitto_pub -h "$SMTP_IP" -p "$MQTT_PORT" -t vtxlab/bringup -m anonymous >/dev/null 2>&1; then
  fail "the MQTT broker takes anonymous clients"
fi
mqtt mosquitto_pub "$MQTT_PORT" -t vtxlab/bringup -r -q 1 -n || fail "the retained MQTT message could not be cleared"
first_words() {  # address port [request]: what the server says first (2 s at most)
  ip netns exec "$MON" /usr/bin/python3 - "$@" <<'PY'
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=2)
if len(sys.argv) > 3 and sys.argv[3]:
    s.sendall(sys.argv[3].encode())
print(s.recv(500).decode(errors="replace"))
PY
}
says() {  # address port pattern [request]
  first_words "$1" "$2" "${4:-}" | grep -q "$3"
}
http_get=$'GET / HTTP/1.0\n\n'
wait_for "daytime on $SVC_IP" says "$SVC_IP" 13 ':'
wait_for "greeting on $SVC_IP" says "$SVC_IP" 21 '^220 Service ready'
wait_for "sshd on $SVC_IP" says "$SVC_IP" 22 '^SSH-2.0'
wait_for "SMTP on $SVC_IP" says "$SVC_IP" 25 '^220'
wait_for "HTTP with Server on $SVC_IP" says "$SVC_IP" 80 'Server: Apache (Debian)' "$http_get"
wait_for "HTTP without Server on $SVC_IP" says "$SVC_IP" 443 '^HTTP/1.0 404' "$http_get"
wait_for "the mute port on $MUTE_IP" ns "$MON" /usr/bin/python3 -c "
import socket
s = socket.create_connection(('$MUTE_IP', 21), timeout=2)
s.settimeout(0.5)
try:
    s.recv(1)
    raise SystemExit(1)
except socket.timeout:
    pass"
ns "$MON" /usr/bin/python3 -c "
import socket
try:
    socket.create_connection(('$FILTERED_IP', 22), timeout=1)
except socket.timeout:
    raise SystemExit(0)
except OSError:
    pass
raise SystemExit(1)" || fail "$FILTERED_IP does not drop TCP"
# Hostorix's kinds of host, each seen the way the monitor's probes see it.
if ns "$MON" ping -c1 -W1 "$UDPONLY_IP" >/dev/null 2>&1; then fail "$UDPONLY_IP answers ping"; fi
wait_for "port unreachable from $UDPONLY_IP" sh -c "ip netns exec $MON python3 -c \"
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.connect(('$UDPONLY_IP', 5))
s.settimeout(1)
s.send(b'x')
try:
    s.recv(1)
except ConnectionRefusedError:
    raise SystemExit(0)
raise SystemExit(1)\""
if ns "$MON" ping -c1 -W1 "$TCPONLY_IP" >/dev/null 2>&1; then fail "$TCPONLY_IP answers ping"; fi
wait_for "TCP 8080 on $TCPONLY_IP" ns "$MON" python3 -c "import socket; socket.create_connection(('$TCPONLY_IP', 8080), timeout=2)"
if ns "$MON" ping -c1 -W1 "$DEAD_IP" >/dev/null 2>&1; then fail "$DEAD_IP answers"; fi
wait_for "the update server" says "$UPDATE_IP" 80 'VTXVersion=' $'GET /vtxcgis/checkupdate.cgi?language=IT HTTP/1.0\n\n'
wait_for "the update server's name" sh -c "ip netns exec $MON getent hosts $UPDATE_IP | grep -q update.vtxlab"
wait_for "the odd name" sh -c "ip netns exec $MON getent hosts $ODD_IP | grep -q evil"
wait_for "the markup name" sh -c "ip netns exec $MON getent hosts $GONE_IP | grep -q '<script>'"
wait_for "the name server's answer for r3" sh -c "ip netns exec $MON getent hosts 10.199.2.3 | grep -q r3.vtxlab"
wait_for "the name server's answer for $WIN_IP" sh -c "ip netns exec $MON getent hosts $WIN_IP | grep -q winbox.vtxlab"
wait_for "the hosts file before the name server" sh -c "ip netns exec $MON getent hosts $PLAIN_IP | grep -q ' plain.vtxlab'"
wait_for "the name server's 'no such name'" sh -c "ip netns exec vtx-dns python3 -c \"
import socket, struct, sys
q = struct.pack('>HHHHHH', 7, 0x100, 1, 0, 0, 0) + b''.join(bytes([len(l)]) + l for l in b'24.1.199.10.in-addr.arpa'.split(b'.')) + b'\\0\\0\\x0c\\0\\x01'
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(1); s.sendto(q, ('$DNS_IP', 53))
sys.exit(0 if s.recv(512)[3] & 15 == 3 else 1)\""
wait_for "time-exceeded from r1" sh -c "ip netns exec $MON ping -c1 -W1 -t1 $HOP1_IP | grep -qi 'exceeded'"
if ns "$MON" ping -c1 -W1 -t2 "$SILENT_IP" 2>&1 | grep -qi exceeded; then fail "r3 is not silent"; fi
# The background pings flow: in 2 s the pinged hosts' kernels answer at least 160 of them.
echo_replies_sent() {  # namespace
  ip netns exec "$1" awk '/^Icmp:/ { if (!seen++) { for (i = 2; i <= NF; i++) at[$i] = i }
                                     else print $at["OutEchoReps"] }' /proc/net/snmp
}
chatter2_before=$(echo_replies_sent vtx-chatter2)
mon_before=$(echo_replies_sent "$MON")
sleep 2
[ $(($(echo_replies_sent vtx-chatter2) - chatter2_before)) -ge 160 ] || fail "no steady pings from chatter1 to chatter2"
[ $(($(echo_replies_sent "$MON") - mon_before)) -ge 160 ] || fail "no steady pings from chatter2 to the monitor"
# Prometheus answers from the monitor's side of the router and has both scrape jobs (their
# targets are down until a run serves them).
wait_for "Prometheus on $PROM_IP" ns "$MON" /usr/bin/python3 -c "
import json, urllib.request
targets = json.load(urllib.request.urlopen('http://$PROM_IP:$PROM_PORT/api/v1/targets', timeout=2))
jobs = {t['labels']['job'] for t in targets['data']['activeTargets']}
raise SystemExit(0 if jobs == {'vantorix', 'hostorix'} else 1)"
echo "lab is up ($(wc -l < "$LAB_DIR/namespaces") namespaces, $(wc -l < "$LAB_DIR/pids") peers)"
