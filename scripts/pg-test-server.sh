#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a free loopback port, for tests and benchmarks.
#   pg-test-server.sh start DIR   initdb into DIR, start, print the environment to export
#   pg-test-server.sh stop DIR    stop the cluster and remove DIR
#   pg-test-server.sh restart DIR [fast|immediate]
#                                 restart the cluster as an administrator would
#                                 (default fast); its connections are ended
#   pg-test-server.sh halt DIR    stop the server at once, keeping the cluster (a server gone away)
#   pg-test-server.sh resume DIR  start a halted cluster again on the same port
# SHOPDESK_PG_FSYNC=on makes the server flush its commits to disk as a shop's
# server does (default off: tests need no durability and run faster).
# Run as root, the server runs as the user postgres. Password authentication
# (scram) is on, so tests can try a good and a bad password.
set -euo pipefail
cmd="${1:?start|stop|restart|halt|resume}"
dir="${2:?folder}"
bindir="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; chmod 755 "$dir"; chmod o+x "$(dirname "$dir")"; fi
  port=""
  for _ in $(seq 1 200); do
    candidate=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  user=$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )
  password="sd-test-$RANDOM$RANDOM"
  pwfile="$dir/pw"
  echo "$password" > "$pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$pwfile"; fi
  as_pg "$bindir/initdb" -D "$dir/data" -U "$user" --pwfile="$pwfile" --auth=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  echo "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${SHOPDESK_PG_FSYNC:-off} -c max_connections=200" > "$dir/options"
  as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" start >/dev/null
  echo "export SHOPDESK_TEST_PGHOST=127.0.0.1"
  echo "export SHOPDESK_TEST_PGPORT=$port"
  echo "export SHOPDESK_TEST_PGUSER=$user"
  echo "export SHOPDESK_TEST_PGPASSWORD=$password"
  echo "export SHOPDESK_TEST_PGDIR=$dir"
  ;;
restart)
  mode="${3:-fast}"
  case "$mode" in fast|immediate) ;; *) echo "restart mode: fast or immediate" >&2; exit 2 ;; esac
  as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m "$mode" -w restart >/dev/null
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
halt)
  as_pg "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  ;;
resume)
  as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" start >/dev/null
  ;;
*) echo "usage: $0 start|stop|restart|halt|resume DIR [fast|immediate]" >&2; exit 2 ;;
esac
