// Writes the import sample: one heading per offered asset column, as the mapping names the
// spreadsheet column that feeds it, and two example rows.
//   make_import_sample <cfg_import.tsv> <sample.xlsx>

#include "SchemaModel.h"
#include "TableWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cstdio>

// Exit status is 2 for a wrong argument count, 1 when the mapping cannot be read or the workbook
// cannot be written, and 0 on success. Messages go to stderr.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_import_sample <cfg_import.tsv> <sample.xlsx>\n");
        return 2;
    }
    QFile tsv(args.at(1));
    if (!tsv.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    // Used just to look up column types. A null table is tolerated below: the columns then count
    // as untyped, so their example values stay text.
    const SchemaTable* assets = SchemaModel::builtin().table(QStringLiteral("t_assets"));
    QTextStream in(&tsv);
    const QStringList header = in.readLine().split(QLatin1Char('\t'));
    // Positions come from the heading line, so the column order of the TSV is free, but the five
    // headings must be spelled exactly like this for the row loop to index by them.
    const int tableAt = int(header.indexOf(QStringLiteral("F_tablename")));
    const int flagAt = int(header.indexOf(QStringLiteral("F_iFlag")));
    const int fieldAt = int(header.indexOf(QStringLiteral("S_Field")));
    const int captionAt = int(header.indexOf(QStringLiteral("F_FieldName")));
    const int sourceAt = int(header.indexOf(QStringLiteral("F_Field")));

    // Example values by column; a column without one shows what its type takes.
    const QHash<QString, QStringList> examples = {
        {QStringLiteral("f_code"), {QStringLiteral("ZC0001"), QStringLiteral("ZC0002")}},
        {QStringLiteral("f_name"), {QStringLiteral("台式电脑"), QStringLiteral("激光打印机")}},
        {QStringLiteral("f_spec"), {QStringLiteral("i5/16G/512G"), QStringLiteral("A4 黑白")}},
        {QStringLiteral("f_usedept"), {QStringLiteral("财务部"), QStringLiteral("办公室")}},
        {QStringLiteral("f_unit"), {QStringLiteral("台"), QStringLiteral("台")}},
        {QStringLiteral("f_amount"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("f_price"), {QStringLiteral("5600"), QStringLiteral("1,280.00")}},
        {QStringLiteral("f_originvalue"), {QStringLiteral("5600"), QStringLiteral("2560")}},
        {QStringLiteral("f_useyears"), {QStringLiteral("5"), QStringLiteral("3")}},
        {QStringLiteral("f_rate"), {QStringLiteral("5"), QStringLiteral("4")}},
        {QStringLiteral("f_method"), {QStringLiteral("平均年限法"), QStringLiteral("平均年限法")}},
        {QStringLiteral("f_usestate"), {QStringLiteral("在用"), QStringLiteral("在用")}},
        {QStringLiteral("f_addtype"), {QStringLiteral("购入"), QStringLiteral("购入")}},
    };

    QStringList headings;
    QList<QVariantList> rows(2);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // The length test comes first because the at() calls after it need a full row. A blank
        // line splits into one empty cell and is dropped here as well.
        if (f.size() < header.size()
            || f.at(tableAt).compare(QLatin1String("t_Assets"), Qt::CaseInsensitive) != 0
            || f.at(flagAt).trimmed() != QLatin1String("1"))
            continue;
        const QString field = f.at(fieldAt).trimmed();
        headings << (f.at(sourceAt).trimmed().isEmpty() ? f.at(captionAt) : f.at(sourceAt));
        const SchemaColumn* column = assets ? assets->column(field) : nullptr;
        for (int r = 0; r < 2; ++r) {
            // Both value() calls fall back to empty results, so a column without an example yields
            // an empty string instead of failing.
            QString v = examples.value(field.toLower()).value(r);
            // The two rows show different date spellings on purpose, one ISO style and one
            // Chinese.
            if (v.isEmpty() && column && column->type == ColumnType::DateTime)
                v = r == 0 ? QStringLiteral("2024-03-05") : QStringLiteral("2024年6月1日");
            // Numbers as numbers, the way a person types them into a spreadsheet.
            const bool numeric
                = column && (column->type == ColumnType::Float || column->type == ColumnType::Int);
            bool isNumber = false;
            const double number = QString(v).remove(QLatin1Char(',')).toDouble(&isNumber);
            rows[r] << (numeric && isNumber ? QVariant(number) : QVariant(v));
        }
    }
    TableDescription table;
    table.title = QStringLiteral("固定资产");
    for (int c = 0; c < headings.size(); ++c)
        table.columns.append({headings.at(c), c, {}, {}, 12});
    table.rowCount = 2;
    // Captures rows by reference, so rows has to outlive the writeXlsx() call. Every accepted
    // mapping line added one heading and one value to both rows, which keeps c in range.
    table.value = [&rows](int r, int c) { return rows.at(r).at(c); };
    QString error;
    if (!TableWriter::writeXlsx(table, args.at(2), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
