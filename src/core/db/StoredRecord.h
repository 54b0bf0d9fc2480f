#pragma once

#include <QString>

class DataServices;

// Where a record an editor was showing stands now, when another workstation may have disposed
// or deleted it, or changed it so that it left the list the editor moves through.
enum class StoredRecordState {
    Present, // still stored (and, for an asset, not disposed)
    Disposed, // an asset whose F_delFlag is set
    Deleted, // no row with that F_ID any more
    Unknown, // the look-up failed (the service has said why)
};

// Looks up row id of table (one of the program's own table names, never operator text). Assets
// (t_assets) are told apart as disposed; every other table knows only present and deleted.
StoredRecordState FindStoredRecord(DataServices& dm, const QString& table, int id);

// The message for an edited record the reloaded list no longer holds, by what became of it. It
// says that nothing else was loaded in its place and that what was typed is still on screen.
QString RecordLeftListText(StoredRecordState state);
