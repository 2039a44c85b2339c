#!/bin/sh
# Runs a Windows program under Wine for the tests: wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# Wine's own diagnostics are off (they would land in the standard error that
# the tests compare), and the programs run in a prefix of their own, not in the
# user's ~/.wine. The first start makes that prefix (some 10-20 s), here, under
# a lock, so that its messages stay out of the program's output and two tests
# started at once do not both make it.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-circad2ipc}"

# Debian's wine64 loader is /usr/lib/wine/wine64; elsewhere it is on PATH.
wine=
for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "wine-run.sh: wine64 not found (apt-get install wine64)" >&2
  exit 127
fi

# Debian's wineserver quits the moment the last program ends, so every test
# program would pay for starting it and Wine's services again (2-3 s). One that
# stays a minute after the last program serves a whole test run. Its services
# are started here, by a program of their own, away from this program's
# standard output and error: they live as long as the server, and a test
# runner waits for every process that holds the pipes it reads.
start_server() { # status 0: started now; else one was running (or none found)
  for server in "$(dirname "$wine")/wineserver64" "$(dirname "$wine")/wineserver" wineserver; do
    if command -v "$server" >/dev/null 2>&1; then
      "$server" -p60 </dev/null >/dev/null 2>&1 9>&-
      return
    fi
  done
  return 1
}

boot() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    start_server
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
  elif start_server; then
    "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 9>&-
  fi
}

# Under a lock: two programs started at once must not both make the prefix, and
# the second must not come first to the services the first starts. What is
# started here must not hold the lock: the server lives on.
mkdir -p "$(dirname "$WINEPREFIX")"
if command -v flock >/dev/null 2>&1; then
  (flock 9 && boot) 9>"$WINEPREFIX.lock"
else
  boot
fi

exec "$wine" "$@"
