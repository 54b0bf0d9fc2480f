# A private PostgreSQL server for the tests: its own data folder, a free loopback port and a
# password made for this run. Source this file, then call pg_test_server_start FOLDER and
# pg_test_server_stop. Exports QUORVEX_TEST_PG (host:port), QUORVEX_TEST_PG_USER and
# QUORVEX_TEST_PG_PASSWORD for the tests. The server offers TLS with a self-signed certificate
# for localhost and 127.0.0.1; QUORVEX_TEST_PG_CA names that certificate, its own root.

pg_test_server_bindir() {
  local initdb
  initdb=$(ls /usr/lib/postgresql/*/bin/initdb 2>/dev/null | sort -V | tail -1)
  [ -n "$initdb" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  dirname "$initdb"
}

# Runs a command as the server's owner (initdb refuses to run as root).
pg_test_server_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_test_server_free_port() {
  local port
  for port in $(seq 55432 55532); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

pg_test_server_start() {
  local base=$1 bindir port password
  bindir=$(pg_test_server_bindir) || return 1
  mkdir -p "$base"
  rm -rf "$base/data"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$base"
    # The server's owner must reach the folder; fall back to a private temporary folder.
    if ! runuser -u postgres -- test -w "$base"; then
      base=$(mktemp -d /tmp/quorvex-pg.XXXXXX)
      chown postgres "$base"
    fi
  fi
  PG_TEST_BASE=$base
  PG_TEST_BINDIR=$bindir
  password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  port=$(pg_test_server_free_port) || { echo "no free port for PostgreSQL" >&2; return 1; }
  printf '%s\n' "$password" > "$base/pwfile"
  [ "$(id -u)" -eq 0 ] && chown postgres "$base/pwfile"
  chmod 600 "$base/pwfile"
  pg_test_server_as_owner "$bindir/initdb" -D "$base/data" -U postgres --pwfile="$base/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1 \
    || { cat "$base/initdb.log" >&2; return 1; }
  rm -f "$base/pwfile"
  # An elliptic-curve key is made in milliseconds, where RSA would slow every start.
  pg_test_server_as_owner openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -days 3650 -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$base/data/server.key" -out "$base/data/server.crt" >"$base/openssl.log" 2>&1 \
    || { cat "$base/openssl.log" >&2; return 1; }
  pg_test_server_as_owner chmod 600 "$base/data/server.key"
  cp "$base/data/server.crt" "$base/ca.crt"
  chmod 644 "$base/ca.crt"
  pg_test_server_as_owner "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$base -c fsync=off" \
    -o "-c max_connections=200 -c ssl=on" \
    start >/dev/null || { cat "$base/server.log" >&2; return 1; }
  pg_test_server_as_owner "$bindir/psql" -h "$base" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
    -c "create role sa login superuser password '$password'" >/dev/null
  export QUORVEX_TEST_PG="127.0.0.1:$port"
  export QUORVEX_TEST_PG_USER=sa
  export QUORVEX_TEST_PG_PASSWORD=$password
  export QUORVEX_TEST_PG_CA=$base/ca.crt
  echo "PostgreSQL for the tests on 127.0.0.1:$port"
}

pg_test_server_stop() {
  [ -n "${PG_TEST_BASE:-}" ] || return 0
  pg_test_server_as_owner "$PG_TEST_BINDIR/pg_ctl" -D "$PG_TEST_BASE/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$PG_TEST_BASE/data"
  rm -f "$PG_TEST_BASE/ca.crt"
  unset PG_TEST_BASE
}
