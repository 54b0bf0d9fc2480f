#pragma once

#include <QDateEdit>

// A month field ("yyyy-MM") that takes a whole month typed over it: with the field selected, or
// the cursor at its start, "2024-06", "202406" or "2024-6" and Enter (or leaving the field) make
// the month. A date edit alone takes typed digits section by section, so a month typed over the
// selected field changed only the month and kept the old year. The day of the date stays (the
// last day of the month where the month is shorter). A text that names no month is dropped and
// the field shows its month again.
class MonthEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit MonthEdit(QWidget* parent = nullptr);

    // What has been typed of a month not yet taken; empty when none.
    const QString& typed() const { return m_typed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The month of a typed text, complete (yyyy-MM, yyyyMM) or, when final, also yyyy-M.
    static QDate monthOf(const QString& text, bool final, int day);
    void showText(const QString& text);
    // Takes the typed month when it names one; shows the field's month again either way.
    void finish();

    QString m_typed;
};
