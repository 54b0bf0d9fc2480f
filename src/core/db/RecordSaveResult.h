#pragma once

#include <QString>

// What saving one record came to, as every record service answers it. Saved: the record's F_ID.
// Refused: the message to show (ShowMess kind), and for a validation the name of the field to
// correct (its column name, e.g. "F_Name"), which the editor puts the focus on. A database
// failure carries no field: everything has been rolled back and the editor stays as typed.
// A record another workstation changed since the editor loaded it is refused as stale: the
// editor keeps what was typed and offers to load the stored record again.
struct RecordSaveResult
{
    int id = 0; // the saved F_ID; 0 unless saved
    QString message;
    int kind = 0; // ShowMess kind of message
    QString field;
    bool stale = false;

    bool saved() const { return id > 0 && message.isEmpty(); }

    static RecordSaveResult done(int id);
    // A validation refusal; kind 0 (information) as every editor's checks use.
    static RecordSaveResult refused(const QString& field, const QString& message, int kind = 0);
    // The write failed: "保存失败，请检测数据库连接！" as an error, no field.
    static RecordSaveResult writeFailed();
    // The row was changed meanwhile (RowChangedText(), a warning, stale).
    static RecordSaveResult changedMeanwhile();
    // The row was deleted meanwhile (RowGoneText(), a warning): nothing to reload.
    static RecordSaveResult goneMeanwhile();
};

// "保存失败，请检测数据库连接！": every editor's message for a write the database refused.
const QString& RecordSaveFailText();
// The messages of a write refused because another workstation got there first.
// "该记录已被其他操作员修改，请重新打开后再保存。"
const QString& RowChangedText();
// "该记录已被其他操作员删除，无法保存。"
const QString& RowGoneText();
// "该记录已被其他操作员修改，请刷新后再删除。"
const QString& RowChangedDeleteText();
