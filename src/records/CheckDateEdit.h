#pragma once

#include "AssetCard.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date an operator may leave out: a check box in front of the date. Unchecked, the date is
// greyed and stands for "no date" (stored as the placeholder).
class CheckDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CheckDateEdit(QWidget* parent = nullptr);

    CardDate value() const;
    void setValue(const CardDate& value);
    bool isChecked() const;
    void setChecked(bool checked);
    QDate date() const;
    void setDate(const QDate& date);

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* dateEdit() const { return m_date; }

private:
    QCheckBox* m_check;
    QDateEdit* m_date;
};
