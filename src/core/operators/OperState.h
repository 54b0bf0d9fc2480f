#pragma once

#include <QString>
#include <QStringList>

class DataServices;
class IniFile;

// Who is logged in and the settings that come with the login. One instance for the whole run
// (CurOper()); a successful login or re-login replaces every field.
struct OperState
{
    QString OperName;
    QString OperDept;
    int DeptFlag = 0; // 0 all departments, 1 own department, 2 listed departments
    QString DeptQX; // the listed departments, 'A','B' as stored
    QString CompanyName;
    bool AutoCodeFlag = false;
    QStringList KeyValues = QStringList(16); // places 1..15; place 0 unused
    QString AmountFormat = QStringLiteral("0.##");
    QString PriceFormat = QStringLiteral("￥,0.00");
    QString TotalFormat = QStringLiteral("￥,0.00");
    QString ImeName;

    // The custom setting at place n (1..15); empty outside.
    QString keyValue(int n) const { return n >= 1 && n < KeyValues.size() ? KeyValues[n] : QString(); }
    // The built-in administrator: the name, trimmed and in lower case, is "admin".
    bool isAdmin() const { return IsAdminName(OperName); }
    static bool IsAdminName(const QString& name);
};

// The login state of the running program.
OperState& CurOper();

// Number display pattern from a count of decimals. Kind 1 quantities: "0." and n "#";
// kinds 2 and 3 money: "￥,0." and n characters, the first two "0", the rest "#".
QString BuildNumberFormat(int n, int kind);

// Fills the state for the operator name (trimmed) from the database: organisation, own
// department and restriction, the 15 custom settings and the number patterns. Writes the name
// to [Config] CurOperName. The input-method name is kept as it was (the login dialog reads it).
void LoadOperState(DataServices& dm, IniFile* config, const QString& name, OperState* state);
