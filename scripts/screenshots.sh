#!/usr/bin/env bash
# Renews the pictures of the user's manual (docs/help/img/*.png): builds, prepares a demo database
# in a temporary folder, and photographs each main form under a virtual X display with a window
# manager, so the pictures show the windows as the desktop frames them. Run it after a form changes.
#
#   scripts/screenshots.sh [OUTPUT-FOLDER]       (default docs/help/img)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/help/img}")

bash scripts/install-deps.sh
# Only this script needs them: the window manager that frames the windows and the PNG optimisers.
extra=()
for p in openbox optipng pngquant; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || extra+=("$p")
done
if [ ${#extra[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${extra[@]}"
fi
# Only what the pictures need: the photographer, the setup tool, the templates and the sample workbook.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "${JOBS:-$(nproc)}" --target screenshots Prandex report_templates import_sample

# The forms show the program's folder in places (the designer's template, the import sample): a
# fixed folder holding the photographer beside the templates keeps the pictures the same from run
# to run.
demo="${TMPDIR:-/tmp}/quorvex-demo"
rm -rf "$demo"
mkdir -p "$demo"
trap 'rm -rf "$demo"' EXIT
cp build/bin/screenshots build/bin/sample.xlsx "$demo/"
cp -r build/bin/Qr "$demo/Qr"
# The same demo register as ./run prepares; a fixed size so the pictures stay comparable.
build/bin/Prandex --batch --dir "$demo" --driver sqlite --database Tervanix --create --demo 300 --write-config

# The reminder window opens at start when the workstation asks for it: 30 days ahead.
printf '[set]\nawokeflag=1\nawokeday=30\n' >> "$demo/Config.ini"

mkdir -p "$out"
rm -f "$out"/*.png
# A fixed locale, size and look: the pictures differ only when the forms do.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  rc=0
  "$1" --dir "$2" --out "$3" || rc=$?
  kill "$wm" 2>/dev/null || true
  exit "$rc"
' screenshots "$demo/screenshots" "$demo" "$out"

# 256 colours are plenty for forms; the committed pictures stay small.
pngquant --force --skip-if-larger --quality 70-95 --speed 1 --ext .png "$out"/*.png || true
optipng -quiet -o2 "$out"/*.png
du -ch "$out"/*.png | tail -1
