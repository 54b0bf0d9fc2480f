/*
 * Return editor whose summary is built solely from the lending passed in, each summary line on its
 * own line of the memo.
 */
#include "TfrmAssetGHedit.h"

#include <QPlainTextEdit>

TfrmAssetGHedit::TfrmAssetGHedit(DataServices& dm, DataGrid* records, QWidget* parent)
    : ReturnEditorBase(dm, records, parent)
{
    setObjectName(QStringLiteral("TfrmAssetGHedit"));
}

void TfrmAssetGHedit::showSummary(const BorrowRecord& lending)
{
    Memo1->setPlainText(BorrowReturnSummaryLines(lending).join(QLatin1Char('\n')));
}
