#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class DataServices;

// The main window's commands whose visibility an operator's rights decide.
namespace Rights {

struct Command
{
    int code; // the right, and the number of the command Action<code> (Cmd::Code)
    const char* caption;
    int group; // top menu: 1 文件, 2 编辑, 3 输出, 4 统计, 5 数据, 6 盘点
};

// The 43 rights in code order (101..108, 201..213, 301..308, 401..407, 501..505, 601..602).
const QList<Command>& Table();
// The caption of a right's command; empty for an unknown code.
QString Caption(int code);

// Commands without a right of their own that follow another command: code -> followed code.
// The detail commands except sort and return (shown to everyone), and the asset grid's batch
// category change.
const QMap<int, int>& Followers();
// Commands shown to everyone (subject only to their top menu): the yearly depreciation table,
// the detail pages' sort and return, and an asset's history (the register's department
// restriction holds in it as in the register).
bool AlwaysShown(int code);

// True when the operator holds the right: an OperLimit row for the operator whose right name is
// that of Limits.F_code = code. Name and code are parameters. A database error reads as not held.
bool HasLimit(DataServices& dm, const QString& operName, int code);

// The visible commands for an operator: every code of the table for the administrator (the name
// "admin" in any letter case, blanks around it ignored), else those HasLimit grants; plus the
// followers of visible commands and the commands shown to everyone.
QSet<int> VisibleCommands(DataServices& dm, const QString& operName);

// Whether a top menu (1..6) shows: at least one of its table commands is visible.
bool GroupVisible(const QSet<int>& visible, int group);

} // namespace Rights
