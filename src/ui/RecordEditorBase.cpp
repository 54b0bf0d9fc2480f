/*
 * Builds the common frame of a modal record editor and drives it through loading, saving,
 * reloading and stepping between records, leaving the fields themselves to virtual methods. The
 * mode, the navigator list and the id of the record last loaded are the shared state: the title,
 * the bottom bar and the save path are worked out from them. Loading through the list goes by way
 * of loadFromList(), so the remembered id follows what the fields show. Whatever changes the mode,
 * the list or its position has to be followed by updateBottomBar(), since the buttons do not watch
 * the list themselves.
 */
#include "RecordEditorBase.h"

#include "AssetSummaryMemo.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "OperState.h"
#include "SqlValue.h"
#include "StandardIcon.h"
#include "StoredRecord.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

RecordEditorBase::RecordEditorBase(QWidget* parent)
    : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(14, 12, 14, 10);
    top->setSpacing(10);
    m_content = new QHBoxLayout;
    m_content->setSpacing(10);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    m_content->addLayout(m_body, 1);
    top->addLayout(m_content, 1);

    m_bottom = new QHBoxLayout;
    m_bottom->setSpacing(8);
    CheckBox1 = new QCheckBox(QStringLiteral("连续新增"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::ClickFocus);
    m_bottom->addWidget(CheckBox1);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    const std::array<std::pair<const char*, QStyle::StandardPixmap>, 4> navButtons = {{
        {"nbFirst", QStyle::SP_MediaSkipBackward},
        {"nbPrior", QStyle::SP_MediaSeekBackward},
        {"nbNext", QStyle::SP_MediaSeekForward},
        {"nbLast", QStyle::SP_MediaSkipForward},
    }};
    // The array index doubles as the button code DBNavigator1Click() expects, so the order of
    // navButtons must stay first, prior, next, last.
    std::array<QToolButton*, 4> navs;
    for (int i = 0; i < 4; ++i) {
        navs[i] = new QToolButton(DBNavigator1);
        navs[i]->setObjectName(QLatin1String(navButtons[i].first));
        navs[i]->setIcon(StandardIcon(navButtons[i].second));
        // Without a focus policy a click on the navigator leaves the focus in the field where the
        // operator was working.
        navs[i]->setFocusPolicy(Qt::NoFocus);
        navs[i]->setFixedSize(30, 26);
        nav->addWidget(navs[i]);
        connect(navs[i], &QToolButton::clicked, this, [this, i] { DBNavigator1Click(i); });
    }
    nbFirst = navs[0];
    nbPrior = navs[1];
    nbNext = navs[2];
    nbLast = navs[3];
    m_bottom->addWidget(DBNavigator1);
    m_bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Enter moves between fields; only a click, Enter on the button itself or Ctrl+S saves.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        m_bottom->addWidget(b);
    }
    top->addLayout(m_bottom);

    connect(Button1, &QPushButton::clicked, this, &RecordEditorBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        // A shortcut fires whatever the state of the button, so a disabled Button1 has to be
        // honoured here by hand.
        if (Button1->isEnabled())
            Button1Click();
    });
    EnterMovesFocus::install(this);
    // Must come after all bottom bar widgets exist, because it dereferences each of them. No list
    // is set yet, so the navigator starts hidden.
    updateBottomBar();
}

int RecordEditorBase::ShowEditor(int mode)
{
    m_mode = mode;
    // Edit and copy mode without a current row fall back to empty fields, but the mode itself
    // stays as asked and still decides the title. The fields are filled before exec(), so
    // FormShow() runs on a form that already has its content.
    if (mode != ModeNew && m_list && m_list->currentRow() >= 0)
        loadFromList();
    else
        clearFields();
    setTitle();
    updateBottomBar();
    return exec();
}

void RecordEditorBase::setNavigatorList(DataGrid* list)
{
    m_list = list;
    updateBottomBar();
}

void RecordEditorBase::setStoredRecord(DataServices& dm, const QString& table)
{
    m_dm = &dm;
    m_table = table;
}

void RecordEditorBase::loadFromList()
{
    // Remembered separately from the list position, so that a later reload looks for this record
    // even if the list has moved to another row.
    m_loadedId = m_list->value(QStringLiteral("F_ID"));
    loadCurrent();
}

void RecordEditorBase::setNavigatorShown(NavigatorShown shown)
{
    m_navShown = shown;
    updateBottomBar();
}

void RecordEditorBase::setContinuousAddOffered(bool offered)
{
    m_continuousOffered = offered;
    updateBottomBar();
}

void RecordEditorBase::setTitles(const QString& newTitle, const QString& editTitle, const QString& copyTitle)
{
    m_newTitle = newTitle;
    m_editTitle = editTitle;
    m_copyTitle = copyTitle.isEmpty() ? newTitle : copyTitle;
}

void RecordEditorBase::setTitle()
{
    setWindowTitle(m_mode == ModeEdit ? m_editTitle : m_mode == ModeCopy ? m_copyTitle : m_newTitle);
}

QPlainTextEdit* RecordEditorBase::summaryMemo()
{
    // Made only on request, so an editor that never asks for a summary gives its fields the full
    // width. Index 0 puts the memo to the left of the body layout.
    if (!m_summary) {
        m_summary = new QPlainTextEdit(this);
        m_summary->setObjectName(QStringLiteral("memoSummary"));
        m_summary->setReadOnly(true);
        m_summary->setFocusPolicy(Qt::ClickFocus);
        m_summary->setFixedWidth(220);
        m_content->insertWidget(0, m_summary);
    }
    return m_summary;
}

void RecordEditorBase::showAssetSummary(const std::function<QVariant(const QString& field)>& value)
{
    FillAssetSummary(summaryMemo(), value);
}

void RecordEditorBase::registerField(const QString& field, QWidget* widget)
{
    // Lower-casing here and in fieldWidget() makes the lookup ignore case: "F_Name" finds what was
    // registered as "F_name". Registering a name again replaces the earlier widget.
    m_fields.insert(field.toLower(), widget);
}

QWidget* RecordEditorBase::fieldWidget(const QString& field) const
{
    // Gives nullptr for a name that was not registered, which callers must check.
    return m_fields.value(field.toLower());
}

bool RecordEditorBase::continuousAddShown() const
{
    return m_continuousOffered && m_mode != ModeEdit;
}

void RecordEditorBase::updateBottomBar()
{
    CheckBox1->setVisible(continuousAddShown());
    // The list is tested first because it may be null. When the navigator is hidden, row and last
    // both become -1 and all four buttons are disabled. With 5 rows and row 4 current, last is 4,
    // so only first and prior are enabled; with a single row none is.
    const bool navShown = m_list
        && (m_navShown == NavigatorShown::Always
            || (m_navShown == NavigatorShown::InEditMode && isEditing()));
    DBNavigator1->setVisible(navShown);
    const int row = navShown ? m_list->currentRow() : -1;
    const int last = navShown ? m_list->rowCount() - 1 : -1;
    nbFirst->setEnabled(row > 0);
    nbPrior->setEnabled(row > 0);
    nbNext->setEnabled(row >= 0 && row < last);
    nbLast->setEnabled(row >= 0 && row < last);
}

const QString& StaleReloadQuestion()
{
    static const QString t = QStringLiteral("是否放弃本次输入，重新载入该记录？");
    return t;
}

bool RecordEditorBase::reloadRecord()
{
    if (!m_list)
        return false;
    // Taken before reopen(), which can change the current row. The list's own value serves only
    // while nothing has been loaded through loadFromList().
    const QVariant id = m_loadedId.isValid() ? m_loadedId : m_list->value(QStringLiteral("F_ID"));
    m_list->reopen();
    // The list moves to its first row when the record is not found; loading that one would
    // put another record under the edited one's title and save onto it.
    const bool found = m_list->locate(QStringLiteral("F_ID"), id);
    if (found) {
        loadFromList();
    } else {
        // The state in the table is looked up only if setStoredRecord() was given a table;
        // otherwise the message is the one for an unknown state.
        const StoredRecordState state = m_dm && !m_table.isEmpty()
            ? FindStoredRecord(*m_dm, m_table, SqlValue::toInt(id))
            : StoredRecordState::Unknown;
        ShowMess(RecordLeftListText(state), MessWarning);
    }
    updateBottomBar();
    return found;
}

void RecordEditorBase::Button1Click()
{
    const RecordSaveResult r = saveRecord();
    // A stale refusal without a navigator list has nothing to reload from, so it continues below
    // as an ordinary refusal.
    if (r.stale && m_list) {
        if (ShowMess(r.message + QLatin1Char('\n') + StaleReloadQuestion(), MessQuestion) == MessYes)
            reloadRecord();
        return;
    }
    if (!r.saved()) {
        // A refusal without a message is the operator's own "no" to a question of the save; a
        // failure the services have told already (a lost connection, a timeout) is not told
        // again. What was typed stays for a save once the connection is back.
        const bool told = m_dm && r.kind == MessError && (m_dm->noticeLoss() || m_dm->failureTold());
        if (!r.message.isEmpty() && !told)
            ShowMess(r.message, r.kind);
        if (QWidget* w = fieldWidget(r.field))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    recordSaved(r);
    Q_EMIT recordWritten(r.id);
    // Decided before the mode changes, because continuousAddShown() depends on it. Worked out
    // after the switch to ModeNew, an edit with CheckBox1 still checked in the hidden box would
    // keep the form open.
    const bool close = !continuousAddShown() || !CheckBox1->isChecked();
    // Whatever was edited, the form now stands for a new record.
    m_mode = ModeNew;
    setTitle();
    if (close) {
        accept();
        return;
    }
    clearFields();
    updateBottomBar();
    if (QWidget* w = firstField())
        w->setFocus(Qt::OtherFocusReason);
}

void RecordEditorBase::DBNavigator1Click(int button)
{
    if (!m_list || m_list->rowCount() == 0)
        return;
    const int row = m_list->currentRow();
    const int last = m_list->rowCount() - 1;
    switch (button) {
    case 0:
        m_list->setCurrentRow(0);
        break;
    case 1:
        // Clamped at both ends: prior on row 0 gives max(0, -1) = 0, and next on the last row
        // stays there. The record is then loaded again even if the row did not change.
        m_list->setCurrentRow(qMax(0, row - 1));
        break;
    case 2:
        m_list->setCurrentRow(qMin(last, row + 1));
        break;
    default:
        m_list->setCurrentRow(last);
        break;
    }
    loadFromList();
    updateBottomBar();
}

void RecordEditorBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow() for them would repeat its setup in the middle of an edit.
    if (event->spontaneous())
        return;
    FormShow();
    ApplyImeName(this, CurOper().ImeName);
}

void RecordEditorBase::keyPressEvent(QKeyEvent* event)
{
    // Esc goes through the button instead of QDialog's own reject, so a disabled Button2 also
    // blocks the key. The event is accepted either way and goes no further.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Button2->isEnabled())
            Button2->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
