/*
 * Makes a button without a parent, which the caller must place in a widget or delete, and
 * separately runs the category dialog whose result replaces the edit's text.
 */
#include "CategoryPicker.h"

#include "TFrmTreeCodeMan.h"

#include <QLineEdit>
#include <QToolButton>

namespace CategoryPicker {

QToolButton* Button()
{
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("SpeedButton3"));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void PickInto(DataServices& dm, QWidget* parent, QLineEdit* edit)
{
    TFrmTreeCodeMan picker(dm, parent);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    edit->setText(picker.PickCategory(edit->text()));
}

} // namespace CategoryPicker
