#!/usr/bin/env bash
# Walks through a stocktake on the demo register as a person would, under a virtual X display
# with a window manager, driving the real program with xdotool: logs in, makes a stocktake of two
# departments, counts with a scanner (simulated: the code typed and Enter) including a location
# label, a find, a misplaced asset, a repeat, an asset outside the stocktake and an unknown code,
# pastes a list, imports a count file, opens the results and the discrepancy report, applies the
# moves and the losses, and checks the change records and the register. Pictures of each step go
# to the output folder.
#
#   scripts/stocktake-walk.sh [OUTPUT-FOLDER]      (default build/stocktake-walk)
#
# Needs xvfb-run, openbox, xdotool, xwd and netpbm (xwdtopnm, pnmtopng), and python3 to read the
# demo database back.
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

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -s "$work" "$out" <<'WALK'
set -euo pipefail
work=$1
out=$2
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
cd "$work"
./quorvex >"$work/app.log" 2>&1 &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT

# The window of this name, once it shows (10 s at most).
window() {
  for _ in $(seq 50); do
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$w" ]; then echo "$w"; return; fi
    sleep 0.2
  done
  echo "no window: $1" >&2
  exit 1
}
shot() { xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$2.png"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep "${4:-1}"; }
# A USB scanner is a keyboard: the code's characters, then Enter.
scan() { xdotool type --delay 40 "$1"; xdotool key Return; sleep 0.6; }
ok() { local m; m=$(window "^Quorvex固定资产管理软件\(网络版\)$"); shot "$m" "$1"; xdotool windowactivate --sync "$m" key Return; sleep 1; }
db() { python3 -c "import sqlite3,sys; c=sqlite3.connect('file:$work/Tervanix.db?mode=ro',uri=True); [print(*r, sep='\t') for r in c.execute(sys.argv[1])]" "$1"; }

login=$(window "登录窗口")
click "$login" 220 106 0.3
xdotool type --delay 50 admin
click "$login" 280 187 3
main=$(window "Quorvex固定资产管理软件 v")
shot "$main" walk-01-main
# 盘点 → 资产盘点
xdotool mousemove --window "$main" 210 11 click 1
sleep 0.7
xdotool mousemove --window "$main" 234 35 click 1
sleep 2
list=$(window "资产盘点 - 盘点任务")
click "$list" 63 25 2                               # 新建
edit=$(window "盘点任务 - 新建")
click "$edit" 32 206 0.3                            # 财务部
click "$edit" 32 242 0.3                            # 技术部
shot "$edit" walk-02-new
click "$edit" 705 537 2                             # 确定
ok walk-03-created
shot "$list" walk-04-list
sid=$(db "select max(F_ID) from t_stocktake")
first=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '技术部' order by F_ID limit 1")
place=$(db "select F_Address from t_stocktakeItem where F_stocktakeID = $sid and F_code = '$first'")
elsewhere=$(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_Address <> '$place' order by F_ID limit 1")
outside=$(db "select F_code from t_assets where F_useDept not in ('财务部', '技术部') order by F_ID limit 1")

click "$list" 103 25 2                              # 盘点
count=$(window "^资产盘点$")
xdotool windowactivate --sync "$count"
scan "QXLOC:$place"
scan "$first"
scan "$elsewhere"
scan "$first"
scan "$outside"
scan "NEW-0001"
shot "$count" walk-05-scanned

click "$count" 136 695 1.5                          # 粘贴清单...
paste=$(window "粘贴盘点清单")
for code in $(db "select F_code from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '财务部' order by F_ID limit 8"); do
  xdotool type --delay 40 "$code"
  xdotool key Return
done
shot "$paste" walk-06-paste
click "$paste" 460 396 1.5                          # 盘点

{
  echo "资产编号,盘点地点,盘点人"
  db "select F_code, F_Address from t_stocktakeItem where F_stocktakeID = $sid and F_useDept = '财务部' order by F_ID limit 8 offset 8" |
    awk -F'\t' '{print $1 "," $2 ",手持终端1"}'
} >"$work/count.csv"
xdotool windowactivate --sync "$count"
click "$count" 228 695 2                            # 导入盘点文件...
chooser=$(window "导入盘点文件")
xdotool windowactivate --sync "$chooser"
xdotool type --delay 30 "$work/count.csv"
xdotool key Return
sleep 2
shot "$count" walk-07-imported
click "$count" 1100 695 1.5                         # 关闭

xdotool windowactivate --sync "$list"
click "$list" 145 25 2.5                            # 盘点结果
results=$(window "盘点结果 - ")
shot "$results" walk-08-results
click "$results" 495 30 3                           # 打印: the discrepancy report
preview=$(window "打印预览")
shot "$preview" walk-09-report
xdotool windowactivate --sync "$preview" key Escape
sleep 1
xdotool windowactivate --sync "$results"
click "$results" 140 30 2                           # 处理盘点结果
apply=$(window "^处理盘点结果$")
click "$apply" 17 112 0.3                           # 盘亏资产的使用情况改为：盘亏
shot "$apply" walk-10-apply
click "$apply" 365 180 2                            # 确定
ok walk-11-applied

echo "change records naming the stocktake:"
db "select count(*) from t_BGrec where F_BGmem = '盘点：2027年资产盘点（盘点任务 $sid）' or F_BGmem like '盘点：%（盘点任务 $sid）'"
echo "the misplaced asset now at:"
db "select F_code, F_Address from t_assets where F_code = '$elsewhere'"
echo "assets now 盘亏:"
db "select count(*) from t_assets where F_useState = '盘亏'"
echo "extra codes:"
db "select F_code, F_countAddress from t_stocktakeExtra where F_stocktakeID = $sid"
WALK
echo "pictures in $out"
