#!/usr/bin/env bash
# Draws the program's PNG icons from resources/icons/zunforo.svg (run after changing it).
# The program compiles the PNGs in and installs them beside the SVG: Qt reads SVG only
# through a plugin that may be missing. Needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" zunforo.svg -o "zunforo-$size.png"
done
