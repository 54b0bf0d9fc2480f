#pragma once

#include "LabelSheets.h"
#include "ReportTemplate.h"
#include "TemplateHistory.h"
#include "TemplateProperties.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// An element of a template by position: its band and its place in that band.
struct ElementRef
{
    int band = -1;
    int element = -1;

    bool isValid() const { return band >= 0 && element >= 0; }
    bool operator==(const ElementRef&) const = default;
};

// Every change the designer makes to a template, as named edits with undo and redo. Each edit
// checks its input first: a bad value leaves the template as it was and says why in
// lastError(). The designer's canvas and panels only call these and redraw from report().
class TemplateEditor
{
public:
    using ElementProperty = TemplateProperties::ElementProperty;
    using BandProperty = TemplateProperties::BandProperty;
    using PageProperty = TemplateProperties::PageProperty;
    // Edges and centres that align lines up with the first element of a selection.
    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };
    enum class SameSize { Width, Height, Both };

    // The clipboard format of copied elements.
    static QString mimeType() { return QStringLiteral("application/x-quorvex-report-elements"); }
    // How many edits undo can go back.
    static constexpr int HistoryLimit = TemplateHistory::Limit;

    explicit TemplateEditor(const ReportTemplate& report = {});

    const ReportTemplate& report() const { return m_report; }
    const ReportElement* element(const ElementRef& ref) const;
    // Starts over on another template: no history, nothing modified.
    void reset(const ReportTemplate& report);
    // Called after every change of report(), edits, undo and redo alike.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    QString undoText() const { return m_history.undoText(); }
    QString redoText() const { return m_history.redoText(); }
    bool undo();
    bool redo();
    // Differs from the last saved (or opened) state.
    bool isModified() const { return m_history.isModified(); }
    void markSaved() { m_history.markSaved(); }
    // Why the last edit was refused; empty after one that succeeded.
    QString lastError() const { return m_error; }

    // Bands. insertBand puts the band where its kind prints (after the title and headers, before
    // the footers) and returns its index, or -1.
    int insertBand(ReportBand::Kind kind);
    bool removeBand(int band);
    bool setBandProperty(int band, BandProperty property, const QVariant& value);

    // Elements. A new element without a name gets one of its kind that the template lacks.
    ElementRef insertElement(int band, const ReportElement& element);
    bool removeElements(const QList<ElementRef>& refs);
    // Moves by whole units; no element goes left of or above its band's corner. Nudges (the
    // arrow keys) of one selection in a row make one undo step.
    bool moveElements(const QList<ElementRef>& refs, const QPoint& delta, bool nudge = false);
    // Moves elements into another band (a drag across bands), delta applied as they go. Returns
    // where they are afterwards, or nothing when refused.
    QList<ElementRef> moveElementsToBand(const QList<ElementRef>& refs, int band, const QPoint& delta);
    // Geometry per element (one undo step for a resize of several).
    bool setGeometry(const QList<ElementRef>& refs, const QList<QRect>& rects);
    bool setElementProperty(const QList<ElementRef>& refs, ElementProperty property, const QVariant& value);
    bool align(const QList<ElementRef>& refs, Align how);
    bool sameSize(const QList<ElementRef>& refs, SameSize how);

    // Copies as XML (the template file's format), so a paste into another template works too.
    QByteArray copy(const QList<ElementRef>& refs) const;
    // Copies, then removes; empty when nothing was cut.
    QByteArray cut(const QList<ElementRef>& refs);
    // Adds the copied elements to a band (renamed where their names are taken), shifted by
    // offset; returns them, or nothing when the bytes are not copied elements.
    QList<ElementRef> paste(const QByteArray& bytes, int band, const QPoint& offset = {});

    bool setPageProperty(PageProperty property, const QVariant& value);
    // Paper and orientation in one step (a chosen paper size).
    bool setPaper(int width, int height, bool landscape);

    // Paper, margins and the first data band's height and columns of a label sheet, in one step:
    // each row of that band becomes one label.
    bool applyLabelSheet(const LabelSheet& sheet);
    static QList<LabelSheet> labelSheets() { return LabelSheets::all(); }

    // The property table's reading of values (TemplateProperties), under the editor's names.
    static QVariant elementValue(const ReportElement& e, ElementProperty property)
    {
        return TemplateProperties::elementValue(e, property);
    }
    static QVariant bandValue(const ReportBand& b, BandProperty property)
    {
        return TemplateProperties::bandValue(b, property);
    }
    static QVariant pageValue(const ReportTemplate& t, PageProperty property)
    {
        return TemplateProperties::pageValue(t, property);
    }
    // The symbologies a barcode element may name.
    static QStringList symbologies() { return TemplateProperties::symbologies(); }
    // The caption of a band kind for the designer ("数据", "页眉"...).
    static QString bandCaption(ReportBand::Kind kind) { return TemplateProperties::bandCaption(kind); }

private:
    // Records next as the result of an edit; consecutive edits with the same non-empty merge key
    // make one step.
    void commit(const QString& text, ReportTemplate next, const QString& merge = {});
    bool refuse(const QString& why);
    bool checkRefs(const QList<ElementRef>& refs, bool allowEmpty = false);
    // Changes the geometry of every element after the first by the first one's, as one step;
    // refused for fewer than two.
    bool matchFirst(const QList<ElementRef>& refs, const QString& step,
        const std::function<void(const QRect& first, QRect& geometry)>& change);
    bool checkBand(int band);
    QString uniqueName(const ReportTemplate& t, const QString& stem) const;
    // The property table's checks and writes, a refusal kept as lastError().
    bool applyElement(ReportElement& e, ElementProperty property, const QVariant& value);
    bool applyBand(ReportBand& b, BandProperty property, const QVariant& value);
    bool checkPage(const ReportTemplate& t);
    void notify();

    ReportTemplate m_report;
    TemplateHistory m_history;
    QString m_error;
    std::function<void()> m_changed;
};
