/*
 * Puts a check box and a date field in one row and exchanges them as a single CardDate. The
 * toggled signal keeps the date enabled exactly when the box is ticked, so the setters never touch
 * that state themselves.
 */
#include "CheckDateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

CheckDateEdit::CheckDateEdit(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_check = new QCheckBox(this);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    // A new box starts unticked and toggled fires only on a change, so the first greyed state is
    // set by hand.
    m_date->setEnabled(false);
    row->addWidget(m_check);
    row->addWidget(m_date, 1);
    setFocusProxy(m_check);
    connect(m_check, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
}

CardDate CheckDateEdit::value() const
{
    // The date is handed over even when unticked; given tells whether it counts.
    return CardDate {m_date->date(), m_check->isChecked()};
}

void CheckDateEdit::setValue(const CardDate& value)
{
    m_date->setDate(value.date);
    m_check->setChecked(value.given);
}

bool CheckDateEdit::isChecked() const
{
    return m_check->isChecked();
}

void CheckDateEdit::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

QDate CheckDateEdit::date() const
{
    return m_date->date();
}

void CheckDateEdit::setDate(const QDate& date)
{
    m_date->setDate(date);
}
