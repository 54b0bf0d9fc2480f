#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>

class DataServices;

// The editable drop-down of a code list (t_code under one key, see CodeListNames). Its list is
// read again each time it is entered, by the focus or by opening the list, so names added
// meanwhile show up; what is typed stays as typed. The typed text is what a form stores: the
// list only offers names.
//
// Closing the open list hands the focus back to the box. That return is no new entry: a refill
// then would rebuild the list under the choice just made and lose it, so it is left out here,
// once for every form.
class CodeListCombo : public QComboBox
{
    Q_OBJECT
public:
    // The names to offer; ok false when they could not be read (the list then stays as it was).
    using ItemSource = std::function<QStringList(bool* ok)>;

    CodeListCombo(DataServices& dm, const QString& key, QWidget* parent = nullptr);

    const QString& codeKey() const { return m_key; }
    // Offers other names than the key's, e.g. the departments the operator may choose.
    void setItemSource(ItemSource source);

    // Reads the list again, keeping the text.
    void refill();
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_key;
    ItemSource m_source;
};
