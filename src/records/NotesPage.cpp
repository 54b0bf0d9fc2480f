/*
 * Mirrors one field of the current asset in a read-only text box; the constructor calls open()
 * itself, so no later choice of the page is needed for that.
 */
#include "NotesPage.h"

#include "HostServices.h"
#include "SqlValue.h"

#include <QPlainTextEdit>

NotesPage::NotesPage(const DetailPageContext& context, QWidget* parentWidget)
    : DetailPage(DetailTab::Notes, context, parentWidget)
{
    memNotes = new QPlainTextEdit;
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setReadOnly(true);
    m_page = MakeDetailPageWidget(parentWidget, memNotes);
    // The notes follow the asset from the start, chosen or not.
    open();
}

void NotesPage::clear()
{
    memNotes->clear();
}

void NotesPage::remove()
{
    ShowMess(QStringLiteral("请点击一下左边的列表。"), MessInfo);
}

void NotesPage::reload()
{
    // Without an asset source the box is emptied, so no earlier text lingers.
    memNotes->setPlainText(
        m_ctx.assets ? SqlValue::text(m_ctx.assets->value(QStringLiteral("F_memo2"))) : QString());
}
