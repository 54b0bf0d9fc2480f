#include "NotesPage.h"

#include "HostServices.h"
#include "SqlValue.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

NotesPage::NotesPage(const DetailPageContext& context, QWidget* parentWidget)
    : DetailPage(DetailTab::Notes, context, parentWidget)
{
    m_page = new QWidget(parentWidget);
    m_page->setObjectName(QStringLiteral("memNotesPage"));
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    memNotes = new QPlainTextEdit(m_page);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setReadOnly(true);
    layout->addWidget(memNotes);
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
    memNotes->setPlainText(m_ctx.assets ? SqlValue::text(m_ctx.assets->value(QStringLiteral("F_memo2"))) : QString());
}
