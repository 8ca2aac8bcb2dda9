#!/bin/sh
# Adds up the files a server serves from the browser build's site folder and fails when they
# come to more than LIMIT_KB kilobytes (1 KB = 1024 bytes).
# Usage: check-web-size.sh SITE LIMIT_KB
set -eu
site=$1
limit=$(($2 * 1024))
total=0
for file in "$site"/*; do
    [ -f "$file" ] || continue
    size=$(wc -c <"$file")
    printf '%9d  %s\n' "$size" "$(basename "$file")"
    total=$((total + size))
done
printf '%9d  in all (limit %d)\n' "$total" "$limit"
if [ "$total" -gt "$limit" ]; then
    echo "the served files come to more than $2 KB" >&2
    exit 1
fi
