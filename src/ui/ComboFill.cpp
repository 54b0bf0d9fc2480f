#include "ComboFill.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillComboFromQuery(DataServices& dm, const QString& sql, QComboBox* combo, const SqlParams& params)
{
    if (!combo)
        return;
    bool ok = false;
    const QStringList items = dm.ComboItems(sql, params, &ok);
    if (!ok && items.isEmpty())
        return; // the statement could not be opened: the list stays as it was
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}
