#pragma once

#include <QLineEdit>

// A number field of the editors. It holds its value exactly as set or typed: formatting only
// decides what is shown. Out of focus (and always when read-only) it shows the value by its
// display pattern (NumberFormat notation, "￥,0.00##"); while it has the focus it shows the
// plain number for typing. Typed text is limited to a number with at most decimals() decimals.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Sets the value and shows it; emits valueChanged when it differs.
    void setValue(double value);

    void setDisplayPattern(const QString& pattern);
    const QString& displayPattern() const { return m_pattern; }
    // Typed decimals allowed; -1 for any number.
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }

    // Wide enough to show the widest value a register holds (up to 99,999,999.9999) by the
    // display pattern, so a layout never cuts a price or a total.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Any change of the value, typed or set.
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void typed(const QString& text);
    void showValue();
    QString plainText() const;

    double m_value = 0;
    QString m_pattern;
    int m_decimals = -1;
    int m_allowed = -1; // decimals the validator lets through while editing
};
