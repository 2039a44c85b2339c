#!/bin/sh
# Runs the browser check of the preview, or skips it (status 77) where node is missing.
# Usage: run.sh CONVERTER BOARD
if ! command -v node >/dev/null 2>&1; then
    echo "skipped: node is not installed (Debian: apt-get install nodejs npm)"
    exit 77
fi
exec node "$(dirname "$0")/hover_check.js" "$@"
