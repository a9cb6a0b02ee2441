#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
#
# A private OpenSSH server that speaks SFTP only, on a loopback port. Needs root.
#
#   sftp.sh PORT DIR [COMMAND [ARG...]]
#
# PORT   TCP port on 127.0.0.1; 0 picks a free one.
# DIR    the tree served as "/" (made when missing). Kept at the end.
#
# Accounts (password "secret"):
#   zep     may do everything below DIR
#   guest   may write only below DIR/incoming
# With COMMAND: runs it with ZEP_SFTP_URL (sftp://zep:secret@127.0.0.1:PORT),
# ZEP_SFTP_GUEST_URL, ZEP_SFTP_PORT, ZEP_SFTP_ROOT and ZEP_SFTP_LOG set, stops the
# server and returns the command's exit status. Without: prints "pid=... port=... url=..."
# and serves until it gets SIGTERM or SIGINT.
#
# Environment: HOSTKEY_TYPE (default ed25519; also ecdsa, rsa), SFTP_LOG (a file to
# keep the server's log in), EXTRA_CONFIG (lines added in front of the sshd configuration).
#
# The server runs in a mount namespace with an /etc and a /run of its own: the
# accounts exist only there, and nothing on the host is changed.
set -eu
fail() { echo "sftp.sh: $*" >&2; exit 1; }
[ $# -ge 2 ] || { sed -n '2,22s/^# \{0,1\}//p' "$0" >&2; exit 2; }
port=$1; root=$2; shift 2
case $port in *[!0-9]*|"") fail "not a port: $port" ;; esac
[ "$(id -u)" = 0 ] || fail "needs root"
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || fail "no sshd (package openssh-server)"
for t in ssh-keygen openssl unshare ss python3; do command -v $t >/dev/null || fail "no $t"; done
[ "$port" != 0 ] || port=$(python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
[ -z "$(ss -Hlnt "sport = :$port")" ] || fail "port $port is taken"

mkdir -p "$root"; root=$(cd "$root" && pwd)
tmp=$(mktemp -d); server=; child=
cleanup() {
  trap - EXIT INT TERM
  [ -z "$child" ] || kill "$child" 2>/dev/null || true
  if [ -n "$server" ]; then
    clients=$(ps -o pid= --ppid "$server" || true)
    kill "$server" $clients 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT; trap 'exit 130' INT; trap 'exit 143' TERM
log=${SFTP_LOG:-$tmp/sshd.log}; : > "$log"

ssh-keygen -q -t "${HOSTKEY_TYPE:-ed25519}" -N '' -f "$tmp/hostkey"
mkdir "$tmp/etc"
hash=$(openssl passwd -6 secret)
cat > "$tmp/etc/passwd" <<END
root:x:0:0::/root:/bin/sh
sshd:x:120:65534::/run/sshd:/usr/sbin/nologin
zep:x:0:0::/:/bin/sh
guest:x:2999:65534::/:/bin/sh
nobody:x:65534:65534::/nonexistent:/usr/sbin/nologin
END
printf 'root:x:0:\nnogroup:x:65534:\n' > "$tmp/etc/group"
printf 'root:*:20000::::::\nzep:%s:20000::::::\nguest:%s:20000::::::\n' "$hash" "$hash" > "$tmp/etc/shadow"
chmod 600 "$tmp/etc/shadow"
printf 'passwd: files\ngroup: files\nshadow: files\n' > "$tmp/etc/nsswitch.conf"
cp /etc/ld.so.cache "$tmp/etc/" 2>/dev/null || true
mkdir -p "$root/incoming"; chown 2999:65534 "$root/incoming"
{
  printf '%s\n' "${EXTRA_CONFIG:-}"
  cat <<END
ListenAddress 127.0.0.1
Port $port
HostKey $tmp/hostkey
PidFile none
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
AuthorizedKeysFile none
PermitRootLogin yes
UseDNS no
Subsystem sftp internal-sftp
ForceCommand internal-sftp
ChrootDirectory /run/tree
AllowTcpForwarding no
LogLevel VERBOSE
END
} > "$tmp/sshd_config"

# The chroot is mounted below /run because sshd accepts only a chroot whose whole
# path belongs to root and is writable by nobody else (a path below /tmp is refused).
unshare --mount bash -ec '
  mount --make-rprivate /
  mount -t tmpfs -o mode=755 tmpfs /run
  mkdir /run/sshd /run/tree
  mount --bind "$2" /run/tree
  mount --bind "$1/etc" /etc
  exec "$3" -D -e -f "$1/sshd_config"' setup "$tmp" "$root" "$sshd" >> "$log" 2>&1 &
server=$!
for _ in $(seq 400); do
  [ -n "$(ss -Hlnt "sport = :$port")" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; fail "sshd did not start"; }
  sleep 0.05
done
[ -n "$(ss -Hlnt "sport = :$port")" ] || fail "sshd is not listening"

url=sftp://zep:secret@127.0.0.1:$port
if [ $# -gt 0 ]; then
  export ZEP_SFTP_URL=$url ZEP_SFTP_GUEST_URL=sftp://guest:secret@127.0.0.1:$port \
         ZEP_SFTP_PORT=$port ZEP_SFTP_ROOT=$root ZEP_SFTP_LOG=$log
  "$@" <&0 &
  child=$!; status=0; wait "$child" || status=$?; child=
  exit "$status"
fi
echo "pid=$server port=$port url=$url hostkey=\"$(cut -d' ' -f1,2 "$tmp/hostkey.pub")\""
wait "$server"
