#pragma once

#include "DetailPage.h"

class QPlainTextEdit;

// The notes page: the current asset's remarks (F_memo2), read-only. It has no records of its
// own to delete; the asset's notes follow it whether or not the page was opened.
class NotesPage : public DetailPage
{
    Q_OBJECT
public:
    NotesPage(const DetailPageContext& context, QWidget* parentWidget);

    QWidget* widget() const override { return m_page; }
    void clear() override;
    // Points the operator at the chooser: the notes are edited on the asset card.
    void remove() override;

    QPlainTextEdit* memNotes;

protected:
    void reload() override;

private:
    QWidget* m_page;
};
