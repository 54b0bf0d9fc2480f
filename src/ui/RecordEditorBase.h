#pragma once

#include "RecordSaveResult.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

#include <functional>

class DataGrid;
class DataServices;
class QCheckBox;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The base of the modal record editors (asset card, accessories, documents, changes,
// borrowings, returns, repairs). It owns what they share; a subclass owns its fields and calls
// its core service to check and write them.
//
// Form: an optional read-only summary of the asset on the left (showAssetSummary), the
// subclass's fields in bodyLayout(), and the bottom bar: "连续新增" CheckBox1 (checked at
// first; offered in new and copy mode), the navigator DBNavigator1 with nbFirst, nbPrior, nbNext
// and nbLast (edit mode only by default), then "确定" Button1 and "取消" Button2.
//
// Keys: Enter moves to the next control as Tab does (not in a memo; on a button it presses it),
// Ctrl+S runs Button1 while it is enabled, Esc runs Button2 while it is enabled.
//
// Life of an editor:
//   ShowEditor(mode)  sets the mode and its title (setTitles), fills the fields (loadCurrent()
//                     in edit and copy mode when the navigator list has a current row,
//                     clearFields() otherwise) and shows the form modally.
//   on showing        FormShow(), then the operator's input method for every text control.
//   Button1Click()    saveRecord(); a refusal is shown with its message kind (one without a
//                     message, the operator's "no" to a question of the save, shows nothing)
//                     and the focus goes to the widget registered under the field it names
//                     (registerField). A record another workstation changed since it was
//                     loaded (a stale refusal) keeps what was typed and offers to load the
//                     stored record again (reloadRecord()): when the reopened list no longer
//                     holds it (disposed, deleted or moved out of the list's filter meanwhile),
//                     the operator is told so, what was typed stays and no other record takes
//                     its place. Once saved: recordSaved(), the mode becomes new, and the form
//                     closes in edit mode, without continuous add or with it unchecked;
//                     otherwise it clears the fields and focuses firstField() for the next
//                     record.
//   navigator         moves the list given to setNavigatorList(), then loadCurrent(). Unsaved
//                     changes of the record left go without a question.
//   Button2 / Esc     closes with cancel; nothing is written.
//
// A subclass in outline (the accessory editor):
//
//     TfrmSETrecEdit(DataServices& dm, DataGrid* list, const AssetFieldReader& asset, QWidget* parent)
//     {
//         setTitles("设备附件 - 新增", "设备附件 - 修改");
//         setNavigatorList(list);
//         showAssetSummary(asset);
//         auto* grid = new CaptionedFieldGrid(2, panel);   // panel added to bodyLayout()
//         grid->add(0, 0, "配件编号：", edtCode);
//         ...
//         registerField("F_name", edtName);                // names a refusal may give
//         SetTabOrder({edtCode, edtName, ..., Button1, Button2});
//     }
//     RecordSaveResult saveRecord() override { return SaveAccessory(m_dm, record(), editId); }
//     void recordSaved(const RecordSaveResult& r) override
//     {
//         navigatorList()->reopen();
//         navigatorList()->locate("F_ID", r.id);
//     }
// "是否放弃本次输入，重新载入该记录？": asked below the message of a stale refusal.
const QString& StaleReloadQuestion();

class RecordEditorBase : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeEdit = 1, ModeCopy = 2 };
    enum class NavigatorShown { InEditMode, Always, Never };

    explicit RecordEditorBase(QWidget* parent = nullptr);

    // Fills the form for the mode, shows it modally and returns the dialog result.
    int ShowEditor(int mode);

    int mode() const { return m_mode; }
    bool isEditing() const { return m_mode == ModeEdit; }

    // The list the navigator moves through (the calling list); nullptr for none.
    void setNavigatorList(DataGrid* list);
    DataGrid* navigatorList() const { return m_list; }
    void setNavigatorShown(NavigatorShown shown);
    // The table the edited records are stored in, so that a reload that no longer finds one in
    // the list can say what became of it (see reloadRecord()).
    void setStoredRecord(DataServices& dm, const QString& table);
    // Whether "连续新增" is offered in new and copy mode (it is unless switched off).
    void setContinuousAddOffered(bool offered);

    // Shows the asset whose columns value answers in the summary memo on the left.
    void showAssetSummary(const std::function<QVariant(const QString& field)>& value);
    // The summary memo, made on first use.
    QPlainTextEdit* summaryMemo();

    // The widget a refusal naming this field (a column name, any letter case) focuses.
    void registerField(const QString& field, QWidget* widget);
    QWidget* fieldWidget(const QString& field) const;

    QCheckBox* CheckBox1;
    QWidget* DBNavigator1;
    QToolButton* nbFirst;
    QToolButton* nbPrior;
    QToolButton* nbNext;
    QToolButton* nbLast;
    QPushButton* Button1;
    QPushButton* Button2;

Q_SIGNALS:
    // A record was saved (after recordSaved()): the list showing it may reopen on it.
    void recordWritten(int id);

public Q_SLOTS:
    void Button1Click();
    void DBNavigator1Click(int button); // 0 first, 1 prior, 2 next, 3 last

protected:
    // The titles by mode; the copy title defaults to the new one.
    void setTitles(const QString& newTitle, const QString& editTitle, const QString& copyTitle = {});
    QVBoxLayout* bodyLayout() const { return m_body; }
    QHBoxLayout* bottomBarLayout() const { return m_bottom; }
    // Shows the bottom bar for the mode and the navigator's position in its list.
    void updateBottomBar();

    // Empties the fields for a new record (also after each continuous-add save).
    virtual void clearFields() = 0;
    // Fills the fields from the navigator list's current row.
    virtual void loadCurrent() = 0;
    // Checks and writes the record through the subclass's core service.
    virtual RecordSaveResult saveRecord() = 0;
    // After a save: reopen the calling list on the saved record and the like.
    virtual void recordSaved(const RecordSaveResult& result) { }
    // Drops what was typed and shows the record as stored now: by default the navigator list
    // is reopened and loadCurrent() fills the fields from the record last loaded. When the list
    // no longer holds that record, the fields keep what was typed and the operator is told why
    // (RecordLeftListText); false then.
    virtual bool reloadRecord();
    // The field a cleared form starts in.
    virtual QWidget* firstField() const = 0;
    // Runs each time the form is shown, before the input method is applied.
    virtual void FormShow() { }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTitle();
    // loadCurrent() from the list's current row, remembering which record that is.
    void loadFromList();
    bool continuousAddShown() const;

    int m_mode = ModeNew;
    QString m_newTitle;
    QString m_editTitle;
    QString m_copyTitle;
    DataGrid* m_list = nullptr;
    // The F_ID of the record the fields were last filled from (the one being edited).
    QVariant m_loadedId;
    DataServices* m_dm = nullptr;
    QString m_table;
    NavigatorShown m_navShown = NavigatorShown::InEditMode;
    bool m_continuousOffered = true;
    QHash<QString, QWidget*> m_fields; // by lower-case field name
    QHBoxLayout* m_content;
    QVBoxLayout* m_body;
    QHBoxLayout* m_bottom;
    QPlainTextEdit* m_summary = nullptr;
};
