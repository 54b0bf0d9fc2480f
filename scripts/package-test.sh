#!/usr/bin/env bash
# Builds the Debian package and tests it as an administrator and a new clerk would meet it:
#  1. unpacks it into a scratch root with dpkg --root and checks where every file lands, then
#     installs it into a clean Debian 12 made with mmdebstrap from Debian's packages (the
#     dependencies resolve; the programs start there);
#  2. installs it on this machine with apt-get (dependencies and recommendations included);
#  3. makes a new user, starts the program with its menu entry's Exec command under Xvfb, lets it
#     create the user's own database, logs in as admin, opens 帮助 > 帮助文件 and takes a
#     screenshot of each step (in $OUT);
#  4. removes the package and checks that the user's data is still there.
# Needs root (apt-get, useradd). Rerunnable: each run uses a new user and removes it at the end
# (KEEP_USER=1 keeps it). Usage: scripts/package-test.sh [build folder]
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${OUT:-$BUILD/package-test}
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  fail "run as root (apt-get and useradd)"
fi

# What the test drives the desktop with; none of it is needed by the package itself. netsurf is a
# small browser for xdg-open to show the manual in.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool imagemagick netsurf-gtk \
  desktop-file-utils dpkg-dev file mmdebstrap >/dev/null

step "Building the package"
cmake --build "$BUILD" -j4
rm -f "$BUILD"/quorvex_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/quorvex_*.deb)
echo "$DEB"
dpkg-deb -I "$DEB" | sed -n '/Depends\|Recommends/p'
for dep in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql fonts-noto-cjk libsodium23; do
  dpkg-deb -f "$DEB" Depends | grep -q "$dep" || fail "Depends lacks $dep"
done
dpkg-deb -f "$DEB" Recommends | grep -q postgresql-client || fail "Recommends lacks postgresql-client"

step "Unpacking into a scratch root with dpkg --root"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/var/lib/dpkg/info" "$SCRATCH/var/lib/dpkg/updates" "$SCRATCH/var/lib/dpkg/triggers"
touch "$SCRATCH/var/lib/dpkg/status"
# The scratch root has none of the libraries: only where the files land is checked here.
dpkg --root="$SCRATCH" --force-depends --force-not-root -i "$DEB" >/dev/null 2>&1 \
  || dpkg --root="$SCRATCH" --force-depends -i "$DEB"
for f in usr/bin/quorvex usr/bin/Prandex usr/share/quorvex/help.html usr/share/quorvex/readme.txt \
  usr/share/quorvex/whatisnew.txt usr/share/quorvex/sample.xlsx usr/share/quorvex/Qr/frAssetCard.qxr \
  usr/share/applications/quorvex.desktop usr/share/applications/quorvex-setup.desktop \
  usr/share/icons/hicolor/scalable/apps/quorvex.svg usr/share/icons/hicolor/scalable/apps/quorvex-setup.svg \
  usr/share/man/man1/quorvex.1 usr/share/man/man1/Prandex.1; do
  [ -e "$SCRATCH/$f" ] || fail "$f is not installed"
done
[ -x "$SCRATCH/usr/bin/quorvex" ] && [ -x "$SCRATCH/usr/bin/Prandex" ] || fail "programs not executable"
dpkg --root="$SCRATCH" -L quorvex | grep -c . | xargs echo "files and folders listed:"
desktop-file-validate "$SCRATCH"/usr/share/applications/quorvex*.desktop
man -l "$SCRATCH/usr/share/man/man1/Prandex.1" 2>/dev/null | grep -q -- '--set-restore-password' \
  || fail "the man page misses a flag"
dpkg --root="$SCRATCH" --force-depends -r quorvex >/dev/null
[ ! -e "$SCRATCH/usr/bin/quorvex" ] || fail "removal left the program"

step "Installing into a clean Debian 12"
CHROOT=$(mktemp -d)
rmdir "$CHROOT"
cp "$DEB" /tmp/quorvex-under-test.deb
mmdebstrap --quiet --variant=apt --format=directory bookworm "$CHROOT" \
  "deb http://deb.debian.org/debian bookworm main" \
  --customize-hook='copy-in /tmp/quorvex-under-test.deb /tmp' \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/quorvex-under-test.deb >/dev/null' \
  --customize-hook='chroot "$1" sh -ec "quorvex --version -platform offscreen; QT_QPA_PLATFORM=offscreen Prandex --batch --create --driver sqlite --database /tmp/t.db; test -s /tmp/t.db"' \
  || fail "the package does not install or run on a clean Debian 12"
rm -rf "$CHROOT" /tmp/quorvex-under-test.deb

step "Installing on this machine"
apt-get install -y -qq "$DEB" >/dev/null
dpkg -s quorvex | grep -q '^Status: install ok installed' || fail "not installed"
EXEC=$(sed -n 's/^Exec=//p' /usr/share/applications/quorvex.desktop)
echo "menu entry runs: $EXEC ($(command -v "$EXEC"))"
# Every flag that the setup tool takes is in its man page.
for flag in $(QT_QPA_PLATFORM=offscreen Prandex --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u); do
  man -l /usr/share/man/man1/Prandex.1 2>/dev/null | grep -q -- "$flag" || fail "Prandex.1 lacks $flag"
done

step "Starting it as a new user"
USERNAME=qxclerk$$
useradd -m -s /bin/bash "$USERNAME"
HOMEDIR=$(getent passwd "$USERNAME" | cut -d: -f6)
cleanup_user() {
  if [ "${KEEP_USER:-0}" != 1 ]; then
    # Whatever the session left running was started by this script as that user.
    for pid in $(ps -o pid= -u "$USERNAME" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    sleep 1
    userdel -r "$USERNAME" 2>/dev/null || true
    rm -rf "/tmp/runtime-$USERNAME"
  fi
  rm -rf "$SCRATCH"
}
trap cleanup_user EXIT
rm -rf "$OUT"
mkdir -p "$OUT"
chmod 777 "$OUT"

# The session the user runs: each step waits for its window, acts with the keyboard or the mouse,
# and takes a screenshot of the whole screen.
cat >"$OUT/session.sh" <<'EOS'
set -u
OUT=$1
EXEC=$2
shot() { import -window root "$OUT/$1.png"; }
waitwin() { timeout "${3:-60}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
log() { echo "$*" >>"$OUT/session.log"; }

"$EXEC" >"$OUT/program.log" 2>&1 &
PROGRAM=$!

# The first start offers a database of the user's own.
w=$(waitwin "Quorvex固定资产管理软件") || true
sleep 1
shot 1-first-start
[ -n "$w" ] && { xdotool windowfocus --sync "$w"; xdotool key Return; }
log "offer answered"
sleep 3
shot 2-database-made
w=$(waitwin "Quorvex固定资产管理软件" 30) && { xdotool windowfocus --sync "$w"; xdotool key Return; }
log "notice closed"

w=$(waitwin "登录窗口")
[ -n "$w" ] || { log "no login window"; shot fail-login; exit 1; }
sleep 1
xdotool windowfocus --sync "$w"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 admin
sleep 0.5
shot 3-login
# Return moves on from the name to the password and on to 确定, as in the program's other
# dialogs; it is pressed until the dialog has gone.
for _ in 1 2 3 4; do
  xdotool search --onlyvisible --name "登录窗口" >/dev/null 2>&1 || break
  xdotool key Return
  sleep 0.7
done
log "logged in"

w=$(waitwin "Quorvex固定资产管理软件 v")
[ -n "$w" ] || { log "no main window"; shot fail-main; exit 1; }
sleep 3
xdotool windowfocus --sync "$w"
eval "$(xdotool getwindowgeometry --shell "$w")"
shot 4-main-window
log "main window at $X,$Y size ${WIDTH}x$HEIGHT"
# The menu bar's last menu is 帮助, the first item of it 帮助文件.
xdotool mousemove --sync $((X + ${HELP_MENU_X:-287})) $((Y + 12)) click 1
sleep 1
shot 5-help-menu
xdotool key Down Return
log "help chosen"
b=$(waitwin "NetSurf" 60)
sleep 4
shot 6-help-open
[ -n "$b" ] && log "help window: $(xdotool getwindowname "$b")"
BROWSER_PID=$([ -n "$b" ] && xdotool getwindowpid "$b" 2>/dev/null)
kill "$PROGRAM" ${BROWSER_PID:+"$BROWSER_PID"} 2>/dev/null
wait "$PROGRAM" 2>/dev/null
exit 0
EOS

runuser -u "$USERNAME" -- env -i HOME="$HOMEDIR" USER="$USERNAME" LOGNAME="$USERNAME" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 HELP_MENU_X="${HELP_MENU_X:-287}" \
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$OUT/session.sh" "$OUT" "$EXEC" \
  || echo "the session ended with an error (see $OUT/session.log)"
cat "$OUT/session.log" 2>/dev/null || true

DATA="$HOMEDIR/.local/share/quorvex"
[ -f "$DATA/Tervanix.db" ] || fail "no database in $DATA"
ls -la "$DATA"
stat -c '%A %U %n' "$DATA" "$DATA/Tervanix.db"
grep -q "help window" "$OUT/session.log" || fail "the manual did not open (see $OUT/6-help-open.png)"

step "Removing the package"
apt-get remove -y -qq quorvex >/dev/null
[ ! -e /usr/bin/quorvex ] || fail "the program is still installed"
[ -f "$DATA/Tervanix.db" ] || fail "removing the package removed the user's database"
echo "the user's data remains: $(ls "$DATA")"
step "Passed; screenshots in $OUT"
