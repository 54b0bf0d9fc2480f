/*
 * Builds the answers a record's save can come to. Each factory starts from a default result, whose
 * id 0 already means not saved, and sets just the fields that differ. The message texts are
 * function-local statics, made at first use and handed out by reference for the life of the
 * program.
 */
#include "RecordSaveResult.h"

#include "HostServices.h"

// saved() wants a positive id and an empty message, so done(0) would carry no message and still
// not count as saved.
RecordSaveResult RecordSaveResult::done(int id)
{
    RecordSaveResult r;
    r.id = id;
    return r;
}

RecordSaveResult RecordSaveResult::refused(const QString& field, const QString& message, int kind)
{
    RecordSaveResult r;
    r.field = field;
    r.message = message;
    r.kind = kind;
    return r;
}

RecordSaveResult RecordSaveResult::writeFailed()
{
    RecordSaveResult r;
    r.message = RecordSaveFailText();
    r.kind = MessError;
    return r;
}

RecordSaveResult RecordSaveResult::changedMeanwhile()
{
    RecordSaveResult r;
    r.message = RowChangedText();
    r.kind = MessWarning;
    r.stale = true;
    return r;
}

RecordSaveResult RecordSaveResult::goneMeanwhile()
{
    RecordSaveResult r;
    r.message = RowGoneText();
    r.kind = MessWarning;
    return r;
}

const QString& RecordSaveFailText()
{
    static const QString t = QStringLiteral("保存失败，请检测数据库连接！");
    return t;
}

const QString& RowChangedText()
{
    static const QString t = QStringLiteral("该记录已被其他操作员修改，请重新打开后再保存。");
    return t;
}

const QString& RowGoneText()
{
    static const QString t = QStringLiteral("该记录已被其他操作员删除，无法保存。");
    return t;
}

const QString& RowChangedDeleteText()
{
    static const QString t = QStringLiteral("该记录已被其他操作员修改，请刷新后再删除。");
    return t;
}
