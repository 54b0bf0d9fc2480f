#include "GridExport.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "HostServices.h"
#include "NumberFormat.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <xlsxwriter.h>

namespace {

bool isNumber(const QVariant& v, double* d)
{
    if (SqlValue::isNumberType(v.typeId())) {
        *d = v.toDouble();
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        *d = v.toString().trimmed().toDouble(&ok);
        return ok && !v.toString().trimmed().isEmpty();
    }
    default:
        return false;
    }
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    return QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")),
        s.size() >= 19 ? QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0));
}

// Formats by spreadsheet format code, made once per workbook.
class Formats
{
public:
    explicit Formats(lxw_workbook* wb)
        : m_wb(wb)
    {
    }
    lxw_format* get(const QString& code)
    {
        auto it = m_formats.find(code);
        if (it != m_formats.end())
            return it.value();
        lxw_format* f = workbook_add_format(m_wb);
        format_set_num_format(f, code.toUtf8().constData());
        m_formats.insert(code, f);
        return f;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_formats;
};

} // namespace

QString GridExport::sheetName(const QString& title)
{
    QString name;
    for (const QChar c : title)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            name += c;
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool GridExport::write(DataGrid* grid, const QString& title, const QString& path, QString* error)
{
    // Rows are written in order, so the workbook need not hold them: a million-row list exports
    // in constant memory.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmp.constData());
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        *error = QStringLiteral("cannot create ") + path;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName(title).toUtf8().constData());
    Formats formats(wb);
    lxw_format* textFormat = formats.get(QStringLiteral("@"));

    const QList<GridColumn> columns = grid->columns();
    std::vector<NumberFormat> patterns;
    std::vector<int> modelColumns;
    for (int p = 0; p < columns.size(); ++p) {
        patterns.emplace_back(columns[p].displayFormat);
        modelColumns.push_back(grid->columnIndex(columns[p].field));
        // Spreadsheet widths count characters of about seven pixels.
        if (columns[p].visible)
            worksheet_set_column(ws, lxw_col_t(p), lxw_col_t(p), qMax(4.0, columns[p].width / 7.0), nullptr);
    }
    for (int p = 0; p < columns.size(); ++p)
        if (columns[p].visible)
            worksheet_write_string(ws, 0, lxw_col_t(p), columns[p].caption.toUtf8().constData(), nullptr);

    DataGridModel* model = grid->model();
    const int rows = grid->rowCount();
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int p = 0; p < columns.size(); ++p) {
            if (!columns[p].visible)
                continue;
            const QVariant v = model->value(r, modelColumns[size_t(p)]);
            const QString text = SqlValue::text(v);
            // NULL and the placeholder of a missing date are empty cells.
            if (v.isNull() || text == QLatin1String("1900-08-14"))
                continue;
            const NumberFormat& pattern = patterns[size_t(p)];
            const lxw_col_t col = lxw_col_t(p);
            double d = 0;
            if (pattern.isEmpty()) {
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), textFormat);
            } else if (pattern.isDate() && DataGridModel::isDateValue(v)) {
                const QDateTime dt = toDateTime(v);
                lxw_datetime x {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                    dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(ws, row, col, &x, formats.get(pattern.excelFormat()));
            } else if (!pattern.isDate() && isNumber(v, &d)) {
                const bool whole = pattern.hasOptionalDecimalsOnly() && pattern.showsWhole(d);
                worksheet_write_number(ws, row, col, d, formats.get(pattern.excelFormat(whole)));
            } else {
                worksheet_write_string(
                    ws, row, col, text.toUtf8().constData(), formats.get(pattern.excelFormat()));
            }
        }
    }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

bool ExportGridToExcel(DataGrid* grid, const QString& title, bool visible)
{
    if (!grid)
        return false;
    HostServices& host = HostServices::instance();
    QString path = host.chooseSaveFile(
        QStringLiteral("导出"), title + QStringLiteral(".xlsx"), QStringLiteral("Excel文件 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    QString error;
    if (!GridExport::write(grid, title, path, &error)) {
        ShowMess(QStringLiteral("导出文件保存失败：") + QDir::toNativeSeparators(path), MessError);
        return false;
    }
    if (visible && !host.openWithDefaultProgram(path))
        ShowMess(QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！"), MessError);
    return true;
}
