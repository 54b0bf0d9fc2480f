#pragma once

#include "SqlStatement.h"

#include <QDate>

class Dialect;

struct OperState;

// The statements of the reminder window. Each lists what falls due within days days of today
// (both given, never read from the clock here), with the days left as F_num, computed by the
// database on calendar days. Every value is bound.
namespace Reminders {

// The client records (t_client) whose reminder date f_awokeDate lies from today to today + days:
// the columns the window shows and F_num, 0 for today. No order is imposed.
SqlStatement ClientRows(int days, const QDate& today, const Dialect& dialect);

// The lendings not returned (F_flag 0 or NULL) of the operator's current assets whose planned
// return date is on or before today + days, overdue ones included with a negative F_num. A
// lending saved without a planned date (the placeholder, or anything before the first real
// date) is not listed. Most overdue first.
SqlStatement BorrowRows(int days, const QDate& today, const OperState& oper, const Dialect& dialect);

// The operator's current assets under a depreciating method (平均, 总和 or 双倍余额, not 不计提)
// with a useful life and a real start date whose life ends from today to today + days; the end
// is F_lifeEnd. Soonest first.
SqlStatement LifeEndRows(int days, const QDate& today, const OperState& oper, const Dialect& dialect);

} // namespace Reminders
