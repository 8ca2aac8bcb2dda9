#!/bin/sh
# Starts the viewer, saves its window as a PNG and closes it: screenshot.sh BUILD_DIR OUTPUT.png
set -eu
build=$1
output=$(realpath "$2")
cd "$build"
./simple-demo &
viewer=$!
trap 'kill "$viewer" 2>/dev/null || true' EXIT
./screenshot "$output"
