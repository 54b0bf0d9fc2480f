#pragma once

#include "ReportTemplate.h"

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

// A sheet of labels: the paper, where the first label sits, their size and spacing (logical units).
struct LabelSheet
{
    QString caption;
    int pageWidth = 2100;
    int pageHeight = 2970;
    int left = 0;
    int top = 0;
    int columns = 1;
    int rows = 1;
    int labelWidth = 0;
    int labelHeight = 0;
    int gapX = 0; // between columns
    int gapY = 0; // between rows
};

// Every change the designer makes to a template, as named edits with undo and redo. Each edit
// checks its input first: a bad value leaves the template as it was and says why in
// lastError(). The designer's canvas and panels only call these and redraw from report().
class TemplateEditor
{
public:
    enum class ElementProperty {
        Name,
        X,
        Y,
        Width,
        Height,
        Content,
        Format,
        FontFamily,
        FontSize,
        Bold,
        Italic,
        Underline,
        Alignment,
        Frame,
        LineWidth,
        WordWrap,
        Stretch,
        Shrink, // smaller font to fit the width when the text does not wrap
        File,
        KeepAspect,
        Symbology,
        Color, // "#rrggbb" or a colour name
        Fill // the same, or empty for none
    };
    enum class BandProperty {
        Name,
        Height,
        Source,
        Condition,
        Columns,
        ColumnWidth,
        ColumnGap,
        NewPage,
        MaxRows,
        KeepTogether
    };
    enum class PageProperty { Width, Height, Landscape, MarginLeft, MarginTop, MarginRight, MarginBottom };
    // Edges and centres that align lines up with the first element of a selection.
    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };
    enum class SameSize { Width, Height, Both };

    // The clipboard format of copied elements.
    static QString mimeType() { return QStringLiteral("application/x-quorvex-report-elements"); }
    // How many edits undo can go back.
    static constexpr int HistoryLimit = 500;

    explicit TemplateEditor(const ReportTemplate& report = {});

    const ReportTemplate& report() const { return m_report; }
    const ReportElement* element(const ElementRef& ref) const;
    // Starts over on another template: no history, nothing modified.
    void reset(const ReportTemplate& report);
    // Called after every change of report(), edits, undo and redo alike.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < int(m_steps.size()); }
    QString undoText() const;
    QString redoText() const;
    bool undo();
    bool redo();
    // Differs from the last saved (or opened) state.
    bool isModified() const { return m_index != m_clean; }
    void markSaved() { m_clean = m_index; }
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
    static QList<LabelSheet> labelSheets();

    static QVariant elementValue(const ReportElement& e, ElementProperty property);
    static QVariant bandValue(const ReportBand& b, BandProperty property);
    static QVariant pageValue(const ReportTemplate& t, PageProperty property);
    // The symbologies a barcode element may name.
    static QStringList symbologies();
    // The caption of a band kind for the designer ("数据", "页眉"...).
    static QString bandCaption(ReportBand::Kind kind);

private:
    struct Step
    {
        QString text;
        ReportTemplate state;
        QString merge;
    };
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
    bool applyElement(ReportElement& e, ElementProperty property, const QVariant& value);
    bool applyBand(ReportBand& b, BandProperty property, const QVariant& value);
    bool checkPage(const ReportTemplate& t);
    void notify();

    ReportTemplate m_report;
    std::vector<Step> m_steps;
    int m_index = 0;
    int m_clean = 0;
    QString m_error;
    std::function<void()> m_changed;
};
