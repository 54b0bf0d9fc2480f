#pragma once

#include "DataSource.h"
#include "Expression.h"
#include "ExpressionContext.h"
#include "ExpressionText.h"
#include "ReportPage.h"
#include "ReportTemplate.h"
#include "TextMeasure.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Lays a template out over its sources one page at a time: next() reads only the rows the page
// needs, so the first page is ready long before a large source is read to its end. The same
// rows give the same pages everywhere (text is measured at a fixed resolution). The total page
// count is known only at the end; given beforehand (a second pass), "TotalPages" prints it,
// otherwise it prints as TotalPagesMark for the document to fill in.
class Paginator : private ExpressionContext
{
public:
    using Variables = std::function<QVariant(const QString& name)>;

    struct Setup
    {
        const ReportTemplate* report = nullptr;
        // Sources by name ("frxDM"...); not owned.
        QHash<QString, DataSource*> sources;
        Variables variables;
        // Fixed texts for text objects by object name, in place of their content.
        QHash<QString, QString> texts;
        // Folder that relative picture files are found in.
        QString folder;
        QDateTime now;
        int totalPages = -1;
        // Only the pages are counted: the pages next() gives are empty, laid out no further than
        // their breaks need.
        bool countOnly = false;
    };

    // Stand-in characters for the page number and page count inside laid-out text.
    static QChar PageMark() { return QChar(0xE001); }
    static QChar TotalPagesMark() { return QChar(0xE000); }

    explicit Paginator(const Setup& setup);
    ~Paginator() override;

    // The next page; nothing once the report is complete.
    std::optional<ReportPage> next();
    bool finished() const { return m_finished; }
    // True when some text prints the page count.
    bool usesPageCount() const { return m_usesPageCount; }
    // Problems met so far, each once (a field a source lacks, a picture that does not decode...).
    const QStringList& notes() const { return m_notes; }

private:
    enum class Scope { Report, Page, Group };
    struct Slot
    {
        std::shared_ptr<Expression::Aggregate> aggregate;
        Scope scope = Scope::Report;
        int group = 0;
        int dataBand = -1;
        double sum = 0;
        qint64 count = 0;
    };
    struct Element
    {
        const ReportElement* element = nullptr;
        ExpressionText text;
        Expression expression;
        QImage fileImage;
        Expression label; // charts
        bool fixed = false;
        QString fixedText;
    };
    struct Band
    {
        const ReportBand* band = nullptr;
        int index = -1;
        std::vector<Element> elements;
        DataSource* source = nullptr;
        Expression condition;
        const Band* header = nullptr; // detail bands: their detail header
    };
    struct Laid
    {
        const Band* band = nullptr;
        int height = 0;
        bool canSplit = false;
        bool pageBreak = false; // not a band: the next row starts a new page
        // Not a band: the bands queued after it, this tall together, go to a new page unless
        // they fit on this one or would not fit on any.
        int keepHeight = -1;
        std::vector<PageItem> items;
        std::vector<std::pair<int, double>> pageSums;
        int outlineLevel = -1; // group headers: their nesting level, for the outline
    };
    enum class State { Start, Row, Details, Finish, Done };

    // ExpressionContext
    QVariant field(const QString& source, const QString& field) override;
    QVariant variable(const QString& name) override;
    QVariant builtin(Builtin which) override;
    QVariant aggregate(int slot) override;

    void compile();
    void note(const QString& text);
    Laid layout(const Band& band);
    void accumulate(int dataBand);
    bool produce();
    void pushFooters(int fromLevel);
    void startPage();
    void repeatGroupHeaders();
    void finishPage();
    bool place(Laid& laid);
    // Places the laid bands' items on the page, taking them out of laid.
    void put(Laid& laid, int x, int y);
    void closeColumnRow();
    bool split(Laid& laid, int avail, Laid* first);
    int columnWidth(const ReportBand& band) const;

    Setup m_setup;
    const ReportTemplate& m_report;
    TextMeasure m_measure;
    std::vector<Band> m_bands;
    const Band* m_title = nullptr;
    const Band* m_pageHeader = nullptr;
    const Band* m_columnHeader = nullptr;
    const Band* m_master = nullptr;
    const Band* m_columnFooter = nullptr;
    const Band* m_pageFooter = nullptr;
    const Band* m_summary = nullptr;
    std::vector<const Band*> m_details;
    std::vector<const Band*> m_groupHeaders;
    std::vector<const Band*> m_groupFooters;
    // The last header laid out for each group level, repeated on the pages the group continues on.
    std::vector<Laid> m_lastHeaders;
    std::vector<Slot> m_slots;
    // Charts and the slices their rows have given so far.
    std::vector<const Element*> m_charts;
    QHash<const ReportElement*, QList<std::pair<QString, double>>> m_slices;
    QHash<QString, DataSource*> m_sourcesByName; // lower-case names
    QHash<std::pair<QString, QString>, std::pair<DataSource*, int>> m_fields; // (source, field) as asked
    bool m_usesPageCount = false;

    // Reading state.
    State m_state = State::Start;
    std::deque<Laid> m_queue;
    int m_detail = 0;
    bool m_detailStarted = false;
    int m_line = 0;
    qint64 m_masterRow = 0;
    QStringList m_groupValues;
    std::vector<QVariant> m_snapshot;
    bool m_useSnapshot = false;
    std::vector<std::pair<int, double>> m_pendingPageSums;

    // Page state.
    ReportPage m_page;
    int m_pageNo = 0;
    bool m_pageBand = false;
    int m_y = 0;
    int m_limit = 0;
    int m_bodyTop = 0; // where the page's bands below its headers begin
    bool m_bodyPlaced = false;
    int m_col = 0;
    int m_rowTop = 0;
    int m_rowHeight = 0;
    bool m_finished = false;

    QStringList m_notes;
    QSet<QString> m_noted;
};
