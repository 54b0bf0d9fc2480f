#!/usr/bin/env bash
# Renders every shipped template over a demo database to PNG pages, for looking at them:
#   tools/reportgen/render-shipped.sh <build folder> <demo database file> <output folder> [pages]
# The statistics reports read stand-in statements from the register with the field names their
# forms give; the records of the demo database feed the record lists.
set -euo pipefail
build=$1 db=$2 out=$3 pages=${4:-2}
qr=$(dirname "$0")/../../reports/Qr
mkdir -p "$out"
render() {
  local name=$1 sql=$2; shift 2
  "$build/bin/render_report" --db "$db" --template "$qr/$name.qxr" --sql "$sql" --out "$out/$name.png" \
    --pages "$pages" --var sCurKHname=杭州文三科技有限公司 --var "memoDate=统计日期：自 启用系统 至 记帐最后一天" "$@" \
    2>&1 | sed "s/^/$name: /"
}
details=(--detail 1 "select * from t_setREC where F_mainID = :id"
  --detail 2 "select * from t_imageREC where F_mainID = :id order by F_ID"
  --detail 3 "select * from t_FileREC where F_mainID = :id"
  --detail 4 "select * from t_BGrec where F_mainID = :id"
  --detail 5 "select * from t_AssetXL where F_mainID = :id"
  --detail 6 "select * from t_AssetJY where F_mainID = :id")
list="select * from t_assets where coalesce(F_delFlag, 0) = 0"
rich="$list and F_ID in (select F_mainID from t_imageREC) order by (select count(*) from t_BGrec b where b.F_mainID = t_assets.F_ID) desc, F_ID"
render frAssetBq "$list order by F_ID"
render frAssetList "$list order by F_ID"
render frAssetDeptList "$list order by F_useDept, F_ID"
render frAssetTypeList "$list order by F_type, F_ID"
render frAssetCard "$rich" "${details[@]}"
render frAssetXD "$rich" "${details[@]}"
zj="select a.*, F_EndValue as F_endValue, F_UseYears as F_useYears, F_Method as F_method,
  round(F_OriginValue * 0.0158, 2) as F_curZJ, round(F_OriginValue * 0.3, 2) as F_leijiZJ,
  round(F_OriginValue * 0.7, 2) as F_endZJ, 3 as F_curYears from t_assets a"
render frAssetDetailTj "$zj order by F_code"
render frAssetZJtj "$zj order by F_type, F_code" --var memoDate=2026年12月
nd="select F_type, F_code, F_name, F_begDate, F_OriginValue, F_EndValue as F_endValue, F_UseYears as F_useYears,
  F_Method as F_method, round(F_OriginValue * 0.0158, 2) as F_1, round(F_OriginValue * 0.0158, 2) as F_2,
  round(F_OriginValue * 0.0158, 2) as F_3, round(F_OriginValue * 0.0158, 2) as F_4, round(F_OriginValue * 0.0158, 2) as F_5,
  round(F_OriginValue * 0.0158, 2) as F_6, round(F_OriginValue * 0.0158, 2) as F_7, round(F_OriginValue * 0.0158, 2) as F_8,
  round(F_OriginValue * 0.0158, 2) as F_9, round(F_OriginValue * 0.0158, 2) as F_10, round(F_OriginValue * 0.0158, 2) as F_11,
  round(F_OriginValue * 0.0158, 2) as F_12, round(F_OriginValue * 0.19, 2) as F_NDzj from t_assets order by F_code"
render frAssetNDzjtj "$nd" --text "MemoDate=年  份：2026年"
render frAssetPJdetail "select a.F_code, a.F_name, a.F_type, a.F_spec, a.F_useState, a.F_user, a.F_useDept,
  s.F_code as s_code, s.F_name as s_name, s.F_spec as S_spec, s.F_address as s_address, s.F_unit as s_unit,
  s.F_amount as s_amount, s.F_price as s_price, s.F_totalprice as s_totalprice, s.F_memo1 as s_memo1
  from t_setREC s join t_assets a on a.F_ID = s.F_mainID order by a.F_code"
render frAssetWDdetail "select a.F_code, a.F_name, a.F_type, a.F_spec, a.F_useState, a.F_user, a.F_useDept,
  f.F_FileDate as fl_fileDate, f.F_FileType as fl_fileType, f.F_FileName as Fl_fileName, f.F_empName as fl_empName,
  f.F_Address as fl_address, f.F_memo1 as fl_memo1, f.F_memo2 as fl_memo2
  from t_FileREC f join t_assets a on a.F_ID = f.F_mainID order by a.F_code"
stat="select F_useDept as F_name, sum(F_amount) as F_amount, sum(F_OriginValue) as F_OriginValue,
  sum(F_EndValue) as F_endValue, round(sum(F_OriginValue) * 0.3, 2) as F_leijiZJ,
  round(sum(F_OriginValue) * 0.7, 2) as F_endZJ, 30 as F_rate from t_assets group by F_useDept order by F_useDept"
render frStatFx "$stat" --text "Memo1=资产累计折旧分析" --text "Memo2=使用部门"
render frcltstatcx "$stat" --text "Memo1=使用部门/固定资产统计分析图" --text Memo2=使用部门 \
  --text "Chart1=使用部门/固定资产统计分析图"
render frAwokeFx "select '杭州某某公司' as F_name, '王五' as F_linkman, '0571-88888888' as F_phone,
  '文三路1号' as F_address, F_code as F_dqcode, F_spec as F_dqtype, 1 as F_dqNum, F_buyDate, F_begDate,
  F_begDate as F_endDate, F_user as F_empname, F_empName as F_FWname, F_factory as F_suppler, 3 as F_num
  from t_assets order by F_code limit 40"
render frAssetDeltj "select * from t_assets order by F_code limit 60" --var "memoDate=减少日期：自 启用系统 至 记帐最后一天"
render frAssetDel "select * from t_assets where F_ID = 1" --text memDelDate=2026-12-01 --text memDelType=报废 \
  --text memDelReason=无法修复
render frAssetBGman "select * from t_BGrec order by F_BGdate"
render frAssetBGman1 "select * from t_BGrec order by F_BGdate"
asset=(--text memZCcode=ZC000001 --text memZCname=台式计算机 --text memSpec=启天M437)
render frAssetBG "" "${asset[@]}" --text memBGDate=2026-12-01 --text memOldUseDept=仓库 --text memBGuseDept=财务部 \
  --text memBGmem=部门调整 --text memSTemp=张三
render frAssetBGcxtj "select * from t_BGrec order by F_BGdate"
render frAssetJYman "select * from t_AssetJY order by F_JYdate"
render frAssetJYman1 "select * from t_AssetJY order by F_JYdate"
render frAssetJY "" "${asset[@]}" --text memJYname=李四 --text memJYdept=销售部 --text memJYdate=2026-12-01 \
  --text memNHdate=2026-12-31 --text memamount=1
render frAssetWXman "select * from t_AssetXL order by F_sendDate"
render frAssetWXman1 "select * from t_AssetXL order by F_sendDate"
render frAssetWX "" "${asset[@]}" --text memSendDate=2026-12-01 --text memMemo1=无法开机 --text memWXprice=￥120
render frAssetwxcxtj "select x.*, a.F_code, a.F_name, a.F_type from t_AssetXL x join t_assets a on a.F_ID = x.F_mainID
  order by x.F_sendDate"
render frAssetJYcxtj "select * from t_AssetJY order by F_JYdate"
render frSPdetailTj "select * from LogREC order by F_OperDate, F_OperTime"
