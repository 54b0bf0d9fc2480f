#pragma once

#include <QDate>
#include <QString>

// The period text of the reports and printed lists: word + "日期：自 " + from + " 至 " + to, each
// end as "yyyy年MM月dd日" when its box is ticked, else "启用系统" and "记帐最后一天". An empty
// word (after trimming) reads "统计".
QString DateRangeText(const QDate& from, bool fromOn, const QDate& to, bool toOn, const QString& word = {});
