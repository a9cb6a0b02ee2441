#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
#
# A private FTP server (ProFTPD) on a loopback port.
#
#   ftp.sh PORT DIR [COMMAND [ARG...]]
#
# PORT   TCP port on 127.0.0.1; 0 picks a free one.
# DIR    the tree served as "/" (made when missing, owned by "nobody"). Kept at the end.
#
# Accounts (password "secret"):
#   zep       may do everything below DIR
#   readonly  may read only (STOR, MKD, DELE... are refused with 550)
# With COMMAND: runs it with ZEP_FTP_URL (ftp://zep:secret@127.0.0.1:PORT),
# ZEP_FTP_READONLY_URL, ZEP_FTP_PORT, ZEP_FTP_ROOT and ZEP_FTP_LOG set, stops the
# server and returns the command's exit status. Without: prints "pid=... port=... url=..."
# and serves until it gets SIGTERM or SIGINT.
#
# The log holds one line per FTP command, "STOR f.txt -> 226", so that a test can see
# which commands the client sent (PASV or EPSV, MKD, CWD ...).
#
# Environment: FTP_LOG (a file to keep that log in), EXTRA_CONFIG (lines added to the
# server's configuration, for example "TransferRate RETR 200" or "MaxStoreFileSize 1 Mb").
set -eu
fail() { echo "ftp.sh: $*" >&2; exit 1; }
[ $# -ge 2 ] || { sed -n '2,23s/^# \{0,1\}//p' "$0" >&2; exit 2; }
port=$1; root=$2; shift 2
case $port in *[!0-9]*|"") fail "not a port: $port" ;; esac
[ "$(id -u)" = 0 ] || fail "needs root"
proftpd=$(command -v proftpd || echo /usr/sbin/proftpd)
[ -x "$proftpd" ] || fail "no proftpd (package proftpd-core)"
for t in openssl setpriv ss python3; do command -v $t >/dev/null || fail "no $t"; done
[ "$port" != 0 ] || port=$(python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
[ -z "$(ss -Hlnt "sport = :$port")" ] || fail "port $port is taken"

mkdir -p "$root"; root=$(cd "$root" && pwd)
chown 65534:65534 "$root"
setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$root" ||
  fail "user nobody cannot reach $root (a directory above it is closed)"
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
log=${FTP_LOG:-$tmp/commands.log}; : > "$log"

hash=$(openssl passwd -6 secret)
for u in zep readonly; do echo "$u:$hash:65534:65534::$root:/bin/false"; done > "$tmp/passwd"
chmod 600 "$tmp/passwd"
cat > "$tmp/proftpd.conf" <<END
ServerType standalone
ServerName zep-test
DefaultAddress 127.0.0.1
Port $port
SocketBindTight on
UseIPv6 off
UseReverseDNS off
User nobody
Group nogroup
AuthOrder mod_auth_file.c
AuthUserFile $tmp/passwd
RequireValidShell off
DefaultRoot ~
AllowOverwrite on
Umask 022
WtmpLog off
<IfModule mod_delay.c>
  DelayEngine off
</IfModule>
TransferLog none
SystemLog $tmp/system.log
LogFormat commands "%m %J -> %s"
ExtendedLog $log ALL commands
PidFile $tmp/pid
ScoreboardFile $tmp/scoreboard
<Limit WRITE>
  DenyUser readonly
</Limit>
${EXTRA_CONFIG:-}
END
"$proftpd" -n -q -c "$tmp/proftpd.conf" > "$tmp/out" 2>&1 &
server=$!
for _ in $(seq 400); do
  [ -n "$(ss -Hlnt "sport = :$port")" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$tmp/out" >&2; fail "proftpd did not start"; }
  sleep 0.05
done
[ -n "$(ss -Hlnt "sport = :$port")" ] || fail "proftpd is not listening"

url=ftp://zep:secret@127.0.0.1:$port
if [ $# -gt 0 ]; then
  export ZEP_FTP_URL=$url ZEP_FTP_READONLY_URL=ftp://readonly:secret@127.0.0.1:$port \
         ZEP_FTP_PORT=$port ZEP_FTP_ROOT=$root ZEP_FTP_LOG=$log
  "$@" <&0 &
  child=$!; status=0; wait "$child" || status=$?; child=
  exit "$status"
fi
echo "pid=$server port=$port url=$url"
wait "$server"
