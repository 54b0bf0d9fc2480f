#include "GridPrint.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "DateText.h"
#include "HostServices.h"
#include "ReportDocument.h"
#include "ReportRunner.h"

#include <QRegularExpression>

namespace {

// The previous fit choice, kept for callers that pass neither 0 nor 1.
int lastFit = 0;

// Rows read to fit the widths: enough to meet the long codes and the large sums of a list
// without reading a large one to its end before the first page shows.
constexpr int SampleRows = 200;

// A cell that reads as a figure: digits with the signs, separators and currency of the number and
// date patterns, no letters ("2012-03-01", "￥829,397.00", "-12.5%", "10:30:00").
bool looksLikeFigure(const QString& text)
{
    static const QRegularExpression figure(
        QStringLiteral("^\\s*[-+(]?[￥¥$]?\\s*[-+]?[0-9][0-9,.:/ \\-]*[)%]?\\s*$"));
    return figure.match(text).hasMatch();
}

bool isFigureType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// The cells of the grid's shown columns as it shows them, in its current order.
class GridPrint::Rows : public DataSource
{
public:
    Rows(DataGrid* grid, const std::vector<int>& columns)
        : m_grid(grid)
        , m_columns(columns)
    {
        for (size_t i = 0; i < columns.size(); ++i)
            m_names.append(GridPrintTemplate::fieldName(int(i)));
    }
    QStringList fieldNames() const override { return m_names; }
    bool first() override
    {
        m_row = 0;
        return m_row < m_grid->rowCount();
    }
    bool next() override { return ++m_row < m_grid->rowCount(); }
    bool atEnd() const override { return m_row >= m_grid->rowCount(); }
    QVariant value(int field) const override
    {
        if (field < 0 || size_t(field) >= m_columns.size() || atEnd())
            return {};
        return m_grid->text(m_row, m_columns[size_t(field)]);
    }
    RowColors rowColors() const override
    {
        if (atEnd() || m_columns.empty())
            return {};
        const QModelIndex index = m_grid->model()->index(m_row, m_columns.front());
        return {m_grid->model()->data(index, Qt::ForegroundRole).value<QColor>(),
            m_grid->model()->data(index, Qt::BackgroundRole).value<QColor>()};
    }

private:
    DataGrid* m_grid;
    std::vector<int> m_columns;
    QStringList m_names;
    int m_row = 0;
};

GridPrint::GridPrint(
    DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header)
    : m_grid(grid)
    , m_title(title)
{
    if (fit == 0 || fit == 1)
        lastFit = fit;
    m_fit = lastFit;
    if (!header.trimmed().isEmpty())
        m_header = header;
    if (!footer.trimmed().isEmpty())
        m_footer = footer;
    if (m_grid)
        for (const GridColumn& g : m_grid->columns())
            if (g.visible)
                m_columns.push_back(m_grid->columnIndex(g.field));
    m_rows = std::make_unique<Rows>(m_grid, m_columns);
}

GridPrint::~GridPrint() = default;

ReportTemplate GridPrint::defaultPaper()
{
    return ReportTemplate(); // A4 upright, 10 mm margins
}

GridPrintSpec GridPrint::spec() const
{
    GridPrintSpec s;
    s.title = m_title;
    s.header = m_header;
    const QDate date = m_date.isValid() ? m_date : QDate::currentDate();
    s.footer = m_footer.trimmed() == QLatin1String("date")
        ? QStringLiteral("打印日期：") + DateText::ReportText(date)
        : m_footer;
    s.fit = m_fit;
    if (!m_grid)
        return s;
    const int rows = qMin(m_grid->rowCount(), SampleRows);
    for (const int column : m_columns) {
        const GridColumn g = m_grid->column(column);
        GridPrintColumn c;
        c.caption = g.caption;
        c.screenWidth = g.width;
        c.alignment = qMax(0, g.alignment);
        c.footer = m_grid->footerText(column);
        bool allFigures = true;
        bool anyText = false;
        bool typed = !g.displayFormat.isEmpty();
        for (int r = 0; r < rows; ++r) {
            const QString text = m_grid->text(r, column);
            c.samples.append(text);
            if (!typed && r < 8)
                typed = isFigureType(m_grid->value(r, g.field));
            if (text.isEmpty())
                continue;
            anyText = true;
            allFigures = allFigures && looksLikeFigure(text);
        }
        // What the cells read as decides; a column empty in the first rows goes by its type.
        c.figure = anyText ? allFigures : typed || g.alignment == 2;
        s.columns.append(c);
    }
    return s;
}

GridPrintTemplate::Result GridPrint::layout(
    const ReportTemplate& paper, GridPrintTemplate::Orientation orientation) const
{
    return GridPrintTemplate::build(spec(), paper, orientation);
}

DataSource* GridPrint::source()
{
    return m_rows.get();
}

std::unique_ptr<ReportDocument> GridPrint::document(const GridPrintTemplate::Result& layout)
{
    auto doc = std::make_unique<ReportDocument>(layout.report);
    doc->setSource(GridPrintTemplate::sourceName(), source());
    for (auto it = layout.texts.cbegin(); it != layout.texts.cend(); ++it)
        doc->setText(it.key(), it.value());
    return doc;
}

void PrintGrid(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header)
{
    if (!grid)
        return;
    GridPrint job(grid, title, fit, footer, header);
    if (ReportRunner* runner = ReportRunner::instance())
        runner->printGrid(job);
}
