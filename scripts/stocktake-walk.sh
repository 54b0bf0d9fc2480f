#!/usr/bin/env bash
# Walks through a stocktake on the demo register as a person would, under a virtual X display
# with a window manager, driving the real program with xdotool: logs in, prints the asset labels
# and a stocktake's location labels to PDF (and reads their codes back from the pictures), makes
# a stocktake of two departments, counts with a scanner (simulated: the code typed and Enter)
# including a location label, a find, a misplaced asset, a repeat, an asset outside the stocktake
# and an unknown code, pastes a list, imports a count file, opens the results and the discrepancy
# report, applies the moves and losses chosen row by row, and checks the change records and the
# register. Pictures of each step go to the output folder.
#
#   scripts/stocktake-walk.sh [OUTPUT-FOLDER]      (default build/stocktake-walk)
#
# Controls are found by name or caption in the program's widget map (QUORVEX_WIDGET_MAP), never by
# a position in a window. Needs xvfb-run, openbox, xdotool, xwd and netpbm (xwdtopnm, pnmtopng),
# poppler-utils and zbar-tools to read the labels, and python3 to read the demo database back.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/stocktake-walk}")
cmake --build build -j "${JOBS:-4}" --target quorvex Prandex report_templates >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/bin/quorvex "$work/"
cp -r build/bin/Qr "$work/Qr"
build/bin/Prandex --batch --dir "$work" --driver sqlite --database Tervanix --create --demo 300 --write-config >/dev/null
mkdir -p "$out"
rm -f "$out"/walk-*.png "$out"/*.pdf

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1
export QUORVEX_WIDGET_MAP="$work/widgets.tsv"
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -s "$work" "$out" <<'WALK'
set -euo pipefail
work=$1
out=$2
map=$QUORVEX_WIDGET_MAP
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
cd "$work"
./quorvex >"$work/app.log" 2>&1 &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT

# What the screen showed when a step found nothing, for the person reading the failure.
failed() {
  echo "$1" >&2
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/failure.png" || true
  cp "$map" "$out/failure-widgets.tsv" 2>/dev/null || true
  exit 1
}
# The X window of this title, once it shows (10 s at most).
window() {
  for _ in $(seq 50); do
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$w" ]; then echo "$w"; return; fi
    sleep 0.2
  done
  failed "no window: $1"
}
# The place of a control from the widget map: window title (a pattern), kind (button, menu,
# action, item, edit, list, widget) and its object name or its caption. Prints "x y left".
ctl() {
  for _ in $(seq 50); do
    local r
    r=$(awk -F'\t' -v w="$1" -v k="$2" -v n="$3" \
      '$1 ~ w && $2 == k && ($3 == n || $4 == n) { print $5, $6, $7; exit }' "$map" 2>/dev/null || true)
    if [ -n "$r" ]; then echo "$r"; return; fi
    sleep 0.2
  done
  failed "no control: $*"
}
press() { local x y l; read -r x y l <<<"$(ctl "$1" "$2" "$3")"; xdotool mousemove "$x" "$y" click 1; sleep "${4:-1}"; }
# A list row's check box lies at its left edge.
tick() { local x y l; read -r x y l <<<"$(ctl "$1" item "$2")"; xdotool mousemove $((l + 10)) "$y" click 1; sleep 0.3; }
# The same for the row of a list holding a cell of this text.
tickrow() {
  local r x y l
  for _ in $(seq 50); do
    r=$(awk -F'\t' -v w="$1" -v n="|$2|" '$1 ~ w && $2 == "row" && index($4, n) { print $5, $6, $7; exit }' "$map" 2>/dev/null || true)
    if [ -n "$r" ]; then break; fi
    sleep 0.2
  done
  if [ -z "$r" ]; then failed "no row: $*"; fi
  read -r x y l <<<"$r"
  xdotool mousemove $((l + 10)) "$y" click 1
  sleep 0.3
}
shot() { xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$2.png"; }
# A USB scanner is a keyboard: the code's characters, then Enter.
scan() { xdotool type --delay 40 "$1"; xdotool key Return; sleep 0.6; }
ok() { local m; m=$(window "^Quorvex固定资产管理软件\(网络版\)$"); shot "$m" "$1"; xdotool windowactivate --sync "$m" key Return; sleep 1; }
db() { python3 -c "import sqlite3,sys; c=sqlite3.connect('file:$work/Tervanix.db?mode=ro',uri=True); [print(*r, sep='\t') for r in c.execute(sys.argv[1])]" "$1"; }
# The preview's report to a PDF file, its first page as a picture, and the codes on that page.
topdf() {
  local preview
  preview=$(window "打印预览")
  sleep 1.5
  shot "$preview" "$2"
  press "打印预览" button tbExport 0.7
  press "" action "PDF文件" 1.5
  window "导出报表" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 20 "$out/$1.pdf"
  xdotool key Return
  sleep 2
  ok "$2-saved"
  xdotool windowactivate --sync "$preview" key Escape
  sleep 1
  pdftoppm -r 200 -f 1 -l 1 -singlefile -png "$out/$1.pdf" "$out/$1"
  echo "codes read back from $1.pdf, page 1:"
  zbarimg -q "$out/$1.png" | sort | head -40
}

window "登录窗口" >/dev/null
# The demo's administrator: name admin, no password.
press "登录窗口" widget cbbOperName 0.3
xdotool key ctrl+a
xdotool type --delay 50 admin
press "登录窗口" button btnOk 3
main=$(window "Quorvex固定资产管理软件 v")
shot "$main" walk-01-main

# The register's asset labels (输出 → 固定资产标签), printed to PDF and read back.
press "Quorvex固定资产管理软件 v" menu "输出" 0.7
press "" action "固定资产标签" 2
topdf asset-labels walk-02-asset-labels

# 盘点 → 资产盘点 → 新建: a stocktake of two departments.
press "Quorvex固定资产管理软件 v" menu "盘点" 0.7
press "" action "资产盘点" 2
list=$(window "资产盘点 - 盘点任务")
press "资产盘点 - 盘点任务" button tbNew 2
edit=$(window "盘点任务 - 新建")
tick "盘点任务 - 新建" "财务部"
tick "盘点任务 - 新建" "技术部"
shot "$edit" walk-03-new
press "盘点任务 - 新建" button "确定" 2
ok walk-04-created
shot "$list" walk-05-list
sid=$(db "select max(F_ID) from t_stocktake")

# The stocktake's location labels, printed to PDF and read back.
press "资产盘点 - 盘点任务" button tbLabels 2
topdf location-labels walk-06-location-labels

first=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '技术部' order by F_ID limit 1")
place=$(db "select F_Address from t_stocktakeItem where F_stocktakeID = $sid and F_code = '$first'")
elsewhere=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_Address <> '$place' order by F_ID limit 1")
kept=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_Address <> '$place' and F_code <> '$elsewhere' order by F_ID limit 1")
outside=$(db "select F_code from t_assets where F_useDept not in ('财务部', '技术部') order by F_ID limit 1")
# The location label as the walk scans it is the one printed for the place.
if ! zbarimg -q "$out"/location-labels.png | grep -qF "QXLOC:$place"; then
  echo "note: the label of $place is not on the first page of location-labels.pdf"
fi

press "资产盘点 - 盘点任务" button tbCount 2
count=$(window "^资产盘点$")
xdotool windowactivate --sync "$count"
scan "QXLOC:$place"
scan "$first"
scan "$elsewhere"
scan "$kept"
scan "$first"
scan "$outside"
scan "NEW-0001"
shot "$count" walk-07-scanned

press "^资产盘点$" button btnPaste 1.5
paste=$(window "粘贴盘点清单")
for code in $(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '财务部' and F_outcome = 0 order by F_ID limit 8"); do
  xdotool type --delay 40 "$code"
  xdotool key Return
done
shot "$paste" walk-08-paste
press "粘贴盘点清单" button "盘点" 1.5

{
  echo "资产编号,盘点地点,盘点人"
  db "select F_code, F_Address from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '财务部' and F_outcome = 0 order by F_ID limit 8" |
    awk -F'\t' '{print $1 "," $2 ",手持终端1"}'
} >"$work/count.csv"
press "^资产盘点$" button btnImport 2
window "导入盘点文件" >/dev/null
xdotool key ctrl+a
xdotool type --delay 30 "$work/count.csv"
xdotool key Return
sleep 2
shot "$count" walk-09-imported
press "^资产盘点$" button btnClose 1.5

press "资产盘点 - 盘点任务" button tbResult 2.5
results=$(window "盘点结果 - ")
shot "$results" walk-10-results
press "盘点结果 - " button tbPrint 3
preview=$(window "打印预览")
shot "$preview" walk-11-report
xdotool windowactivate --sync "$preview" key Escape
sleep 1

# The apply, row by row: every move but one ($kept's), and every loss but one.
press "盘点结果 - " button tbApply 2
apply=$(window "^处理盘点结果$")
tickrow "^处理盘点结果$" "$kept"
press "^处理盘点结果$" button chkLosses 0.5
lost=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_outcome = 0 order by F_ID limit 1")
tickrow "^处理盘点结果$" "$lost"
shot "$apply" walk-12-apply
press "^处理盘点结果$" button btnOk 3
ok walk-13-applied

echo "change records naming the stocktake:"
db "select count(*) from t_BGrec where F_BGmem like '盘点：%（盘点任务 $sid）'"
echo "the misplaced asset now at (counted at $place):"
db "select F_code, F_Address from t_assets where F_code = '$elsewhere'"
echo "the misplaced asset left out of the apply, still at its booked place:"
db "select F_code, F_Address, (select count(*) from t_BGrec where F_ZCcode = '$kept' and F_BGmem like '盘点：%（盘点任务 $sid）') from t_assets where F_code = '$kept'"
echo "assets now 盘亏, and the loss left out:"
db "select count(*) from t_assets where F_useState = '盘亏'"
db "select F_code, F_useState from t_assets where F_code = '$lost'"
echo "rows still to apply:"
db "select count(*) from t_stocktakeItem where F_stocktakeID = $sid and F_outcome <> 1 and coalesce(F_applied, 0) = 0"
echo "extra codes:"
db "select F_code, F_countAddress from t_stocktakeExtra where F_stocktakeID = $sid"
WALK
echo "pictures in $out"
