#pragma once

#include "AssetRegisterService.h"
#include "DataGrid.h"

#include <QObject>

#include <QVariant>
#include <functional>

class CommandHost;
class RecordEditorBase;
class DataServices;

// The seven detail pages under the register's asset list, in the chooser's order. None is the
// state before the operator chose a page.
enum class DetailTab { None = 0, Accessories, Pictures, Documents, Notes, Changes, Repairs, Borrowings };

// What every detail page works with: the connection, the window's commands, and the asset list
// whose current row is the asset the page shows (its record editors read their summary from it).
struct DetailPageContext
{
    DataServices& dm;
    CommandHost& host;
    DataGrid* assets;
    // Reopens the asset list after a record changed the asset, back on the asset with this F_ID.
    std::function<void(const QVariant& assetId)> reopenAssets = {};
};

// One page of the records attached to the current asset. The register holds one object per
// page and leaves everything page-specific to it: what it shows, which of the detail commands
// (Cmd::DetailNew … Cmd::DetailReturn) it offers, and their work.
//
// A page reads nothing until it is opened (the first time it is chosen, or when every page is
// opened at once); from then on setAsset() keeps it on the current asset.
class DetailPage : public QObject
{
    Q_OBJECT
public:
    DetailPage(DetailTab tab, const DetailPageContext& context, QObject* parent = nullptr);

    DetailTab tab() const { return m_tab; }
    // The widget the register places in its page stack.
    virtual QWidget* widget() const = 0;
    // The page's grid; nullptr for the pictures and the notes.
    virtual DataGrid* grid() const { return nullptr; }
    // The stored grid layout's name and the export title of a grid page.
    virtual QString layoutKey() const { return {}; }
    virtual QString exportTitle() const { return {}; }

    // Reads the stored layout (at the window's first showing).
    void loadLayout();
    // Opens the page on the current asset (once; later calls do nothing).
    void open();
    bool isOpen() const { return m_open; }
    // The current asset changed: an open page shows its records.
    void setAsset();
    // Shows nothing (no current asset).
    virtual void clear() { }
    // The page became the chosen one (true) or another page did (false).
    virtual void setChosen(bool chosen) { }

    // The page rule of a detail command, combined by the register with the operator's rights.
    virtual bool offers(int code) const;
    // Whether the page has the work of a command that needs an editor (add, edit, rename,
    // return); the register disables those it lacks.
    virtual bool implements(int code) const;

    virtual void add() { }
    virtual void edit() { }
    virtual void rename() { }
    virtual void returnRecord() { }
    // Deletes the current record after asking; the page shows what remains.
    virtual void remove() = 0;

protected:
    // Reads the records of the current asset.
    virtual void reload() = 0;
    // F_mainID of the current asset (NULL without one).
    QVariant currentMainId() const;

    DetailPageContext m_ctx;

private:
    DetailTab m_tab;
    bool m_open = false;
};

// A detail page that lists its records in a grid following the current asset by F_mainID.
// A double click edits the record (Cmd::DetailEdit through the window's commands).
class GridDetailPage : public DetailPage
{
    Q_OBJECT
public:
    struct Spec
    {
        DetailTab tab;
        const char* gridName; // the grid's object name
        const char* layoutKey;
        const char* exportTitle;
        DataGrid::HeadingSort headingSort;
        AssetRegisterService::AttachedKind kind; // the table its records are deleted from
        QList<GridColumn> columns;
    };

    GridDetailPage(const Spec& spec, const DetailPageContext& context, QWidget* parentWidget);

    QWidget* widget() const override { return m_page; }
    DataGrid* grid() const override { return m_grid; }
    QString layoutKey() const override { return m_layoutKey; }
    QString exportTitle() const override { return m_exportTitle; }
    void clear() override;
    // Asks the page's question about the current record and deletes it; nothing without rows.
    void remove() override;

protected:
    // The statement of the records, with :F_mainID for the asset.
    virtual QString statement() const = 0;
    // The question asked before the current record is deleted.
    virtual QString deleteQuestion() const = 0;
    void reload() override;
    // "新增" needs a current asset: without one, says text and puts the focus on the asset list.
    bool assetChosen(const QString& text) const;
    // "修改" needs a record: on an empty page says text as an error.
    bool recordChosen(const QString& text) const;
    // Reopens the page on the record with F_ID id, or on its last row when that is gone.
    void reopenOn(const QVariant& id);
    // Shows a record editor of the page in a mode; each save reopens the page on the record.
    void showEditor(RecordEditorBase& editor, int mode);
    // A date field of the current record as "yyyy-MM-dd" (other stored text as it is).
    QString dateField(const char* field) const;

    QWidget* m_page;
    DataGrid* m_grid;

private:
    AssetRegisterService::AttachedKind m_kind;
    QString m_layoutKey;
    QString m_exportTitle;
};

// A page of the detail stack holding one control, named after it with "Page" added.
QWidget* MakeDetailPageWidget(QWidget* parent, QWidget* content);

// Columns from (field, caption) pairs.
QList<GridColumn> MakeGridColumns(std::initializer_list<std::pair<const char*, const char*>> list);
