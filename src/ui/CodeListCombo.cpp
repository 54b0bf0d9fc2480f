/*
 * Offers names from a replaceable source and reloads them on entry, while the typed text survives
 * each reload.
 */
#include "CodeListCombo.h"

#include "CodeList.h"

#include <QFocusEvent>
#include <QSignalBlocker>

// The source keeps a reference to dm, which must outlive the box; key is copied.
CodeListCombo::CodeListCombo(DataServices& dm, const QString& key, QWidget* parent)
    : QComboBox(parent)
    , m_key(key)
    , m_source([&dm, key](bool* ok) { return CodeListNames(dm, key, ok); })
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void CodeListCombo::setItemSource(ItemSource source)
{
    m_source = std::move(source);
}

void CodeListCombo::refill()
{
    if (!m_source)
        return;
    bool ok = false;
    const QStringList items = m_source(&ok);
    // Names returned despite a failure still replace the list.
    if (!ok && items.isEmpty())
        return;
    const QString text = currentText();
    // Keeps listeners from seeing the text vanish and come back.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // The open list marks the entry that matches the text, if one does.
    setCurrentIndex(findText(text));
    setEditText(text);
}

void CodeListCombo::showPopup()
{
    refill();
    QComboBox::showPopup();
}

void CodeListCombo::focusInEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        refill();
    QComboBox::focusInEvent(event);
}
