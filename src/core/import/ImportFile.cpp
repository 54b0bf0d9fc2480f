/*
 * Runs a whole import in one call: reads the sheet, loads the mapping, settles the heading row,
 * matches fields to headings, checks the cells and commits. Each step builds on the one before,
 * and a failing step returns early with ok still false. The preview keeps a pointer to the local
 * sheet, so both stay in scope until the commit is done.
 */
#include "ImportFile.h"

#include "DataServices.h"
#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"

namespace ImportFile {

Outcome Run(DataServices& dm, const Request& request)
{
    Outcome out;
    auto reader = SpreadsheetReader::open(request.path, &out.error);
    if (!reader)
        return out;
    int sheetIndex = 0;
    if (!request.sheet.isEmpty()) {
        sheetIndex = int(reader->sheetNames().indexOf(request.sheet));
        if (sheetIndex < 0) {
            out.error = QStringLiteral("工作簿中没有工作表“%1”，有：%2")
                            .arg(request.sheet, reader->sheetNames().join(QStringLiteral("、")));
            return out;
        }
    }
    SheetTable sheet;
    if (!sheet.load(*reader, sheetIndex, {}, &out.error))
        return out;
    if (sheet.rowCount() == 0) {
        out.error = QStringLiteral("工作表“%1”是空的。").arg(reader->sheetNames().value(sheetIndex));
        return out;
    }
    bool ok = false;
    QList<ImportField> fields = ImportMapping::Load(dm, request.table, &ok);
    if (!ok) {
        out.error = dm.lastError();
        return out;
    }
    if (request.headingRow > 0) {
        int index = -1;
        // headingRow is the sheet's own row number, while the table is indexed by the rows it
        // holds, so the number is searched for. One that is not found is reported as an empty row.
        for (int i = 0; i < sheet.rowCount() && index < 0; ++i) {
            if (sheet.rowNumber(i) == request.headingRow)
                index = i;
        }
        if (index < 0) {
            out.error = QStringLiteral("第 %1 行是空行，不能作为标题行。").arg(request.headingRow);
            return out;
        }
        sheet.setHeadingRow(index);
    } else {
        // The guess needs the stored source names, so it comes before Preselect, which clears
        // those that match no heading.
        QStringList names;
        for (const ImportField& f : fields)
            names << f.caption << f.field << f.source;
        sheet.setHeadingRow(sheet.guessHeadingRow(names));
    }
    ImportMapping::Preselect(fields, sheet.headings());
    ImportPreview preview;
    preview.build(&sheet, fields);
    // With no field mapped, build leaves the preview without rows; stopping here reports that as
    // an error instead of as an import of nothing.
    if (!preview.anyMapped()) {
        out.error = QStringLiteral("标题行（第 %1 行）中没有对应字段的Excel字段。")
                        .arg(sheet.rowNumber(sheet.headingRow()));
        return out;
    }
    const bool assets = ImportCheck::IsAssetTable(request.table);
    ImportRegister known;
    if (assets) {
        known = ImportCheck::LoadRegister(dm, &ok);
        if (!ok) {
            out.error = dm.lastError();
            return out;
        }
    }
    ImportCheckResult check = ImportCheck::Run(preview, assets, known);
    QStringList newCategories;
    // The second check replaces the first result entirely, since Commit reuses converted values
    // only from a result without issues. missingCategories is filled whether or not the categories
    // are then added; addedCategories is set only after the commit.
    if (check.onlyMissingCategories()) {
        out.missingCategories = check.missingCategories;
        if (request.addMissingCategories) {
            newCategories = check.missingCategories;
            check = ImportCheck::Run(preview, assets, ImportCheck::WithCategories(known, newCategories));
        }
    }
    out.skippedBlank = int(check.blankRows.size());
    for (const ImportIssue& i : check.issues) {
        // simplified() turns tabs and line breaks in caption and value into single blanks, which
        // would otherwise split the tab-separated line. The three texts go into one arg call, so a
        // "%1" inside a cell's value is not taken for a placeholder.
        out.refused << QStringLiteral("%1\t%2\t%3\t%4")
                           .arg(preview.sheetRowNumber(i.row))
                           .arg(fields.at(i.column).caption.simplified().remove(QLatin1Char(' ')),
                               i.value.simplified().left(200), i.reason);
    }
    if (!out.refused.isEmpty()) {
        out.error = QStringLiteral("有 %1 个单元格的值不能导入，没有导入任何数据。").arg(out.refused.size());
        return out;
    }
    // The preview is not edited between check and commit, so the check's revision can still match.
    // The empty progress function means this run cannot be cancelled.
    const ImportCommitResult r = ImportWriter::Commit(
        dm, request.table, preview, request.operName, request.today, {}, &check, newCategories);
    if (!r.ok) {
        out.error = QStringLiteral("导入失败：") + r.error;
        return out;
    }
    out.ok = true;
    out.addedCategories = newCategories;
    out.inserted = r.inserted;
    return out;
}

} // namespace ImportFile
