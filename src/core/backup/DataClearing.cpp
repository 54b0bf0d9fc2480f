#include "DataClearing.h"

#include "AuditChain.h"
#include "DataServices.h"
#include "DbTransaction.h"

#include <QSqlQuery>

namespace {

struct Box
{
    const char* caption;
    const char* table;
};
const Box kBoxes[DataClearing::Boxes] = {
    {"固定资产档案", "t_assets"},
    {"资产修理", "t_AssetXL"},
    {"资产借用", "t_AssetJY"},
    {"资产转移", "t_ZYrec"},
    {"附属配件", "T_SetREC"},
    {"资产图片", "T_ImageREC"},
    {"资产维修", "t_AssetXL"},
    {"资产文档", "T_FileREC"},
    {"选项设置...", "t_code"},
    {"资产类型", "t_treecode"},
};

} // namespace

const QStringList& DataClearing::Captions()
{
    static const QStringList captions = [] {
        QStringList out;
        for (const Box& b : kBoxes)
            out << QString::fromUtf8(b.caption);
        return out;
    }();
    return captions;
}

QString DataClearing::Table(int box)
{
    return box >= 0 && box < Boxes ? QString::fromLatin1(kBoxes[box].table) : QString();
}

bool DataClearing::Clear(DataServices& dm, const Choice& chosen, QString* error)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        if (error)
            *error = dm.database().lastError().text();
        return false;
    }
    // A table cleared leaves one row of the audit trail with the number of rows it held, not a
    // row per field of each (the trail itself is no table of the boxes and is never cleared).
    if (!AuditChain::setBulk(dm.database(), true, error))
        return false;
    for (int box = 0; box < Boxes; ++box) {
        if (!chosen[size_t(box)])
            continue;
        QSqlQuery q(dm.database());
        // The table is one of the program's own names above, never operator text.
        if (!dm.run(q, QStringLiteral("select count(*) from ") + Table(box), {}, error) || !q.next())
            return false;
        const qlonglong held = q.value(0).toLongLong();
        q.finish();
        if (!dm.run(q, QStringLiteral("delete from ") + Table(box), {}, error)
            || !AuditChain::addRow(dm.database(), Table(box), {}, {}, AuditChain::summaryAction(),
                QStringLiteral("系统数据清理"), QStringLiteral("%1 行").arg(held), QStringLiteral("0 行"),
                error))
            return false;
        // A delete can succeed and leave rows (a trigger or rule of the database's keeping them):
        // the clearing is only done when the table is empty.
        if (!dm.run(q, QStringLiteral("select count(*) from ") + Table(box), {}, error) || !q.next())
            return false;
        if (q.value(0).toLongLong() > 0) {
            if (error)
                *error = QStringLiteral("“%1”没有清空（表 %2 中还有 %3 行）。")
                             .arg(Captions().at(box), Table(box))
                             .arg(q.value(0).toLongLong());
            return false;
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().text();
        return false;
    }
    return true;
}
