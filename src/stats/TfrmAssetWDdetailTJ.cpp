/*
 * Lists the documents attached to assets, filtered by document date, asset fields and document
 * fields. The constructor creates the filters and columns, and formShowing makes sure that the
 * grid has a footer row although nothing is summed. The category may be typed or chosen with the
 * picker button, which writes to the same field. rowQuery gathers the date range and the fields
 * into a filter with a nested asset part and has DocumentStatsRows make the query.
 */
#include "TfrmAssetWDdetailTJ.h"

#include "AttachmentStatsQuery.h"
#include "CaptionedFieldGrid.h"
#include "CategoryPicker.h"
#include "CodeListCombo.h"
#include "FormParts.h"
#include "OperState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

QueryListForm::Settings TfrmAssetWDdetailTJ::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("assetwddetailtj");
    s.templateName = QStringLiteral("frAssetWDdetail");
    s.exportTitle = QStringLiteral("固定资产附属文档统计列表");
    s.datePrefix = QStringLiteral("文档");
    s.headingSort = DataGrid::HeadingSort::MemMarkerOnly;
    s.gridPrintMenu = true;
    return s;
}

TfrmAssetWDdetailTJ::TfrmAssetWDdetailTJ(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmAssetWDdetailTJ"));
    setWindowTitle(QStringLiteral("固定资产附属文档统计列表"));

    // The document date first, then the asset's eight fields and the document's five.
    setFilterColumns(4);
    // The form's one date range; rowQuery reads it back as position 0, so a range added before
    // this would take its place.
    addDateRange(QStringLiteral("文档日期："));
    addFilter(QStringLiteral("资产编号："), edtcode = NamedLineEdit("edtcode"));
    addFilter(QStringLiteral("资产名称："), edtName = NamedLineEdit("edtName"));
    // The field needs to exist first, since it is placed in the panel in one entry with its
    // button.
    edttype = NamedLineEdit("edttype");
    SpeedButton3 = CategoryPicker::Button();
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetWDdetailTJ::SpeedButton3Click);
    addFilter(QStringLiteral("资产分类："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}));
    addFilter(QStringLiteral("规格型号："), edtspec = NamedLineEdit("edtspec"));
    addFilter(QStringLiteral("国标编码："), edtGBcode = NamedLineEdit("edtGBcode"));
    addDeptPicker();
    addFilter(QStringLiteral("使用情况："), cbbUseState = NamedCodeCombo(dm, "usestate", "cbbUseState"));
    addFilter(QStringLiteral("保管人员："), cbbUser = NamedCodeCombo(dm, "user", "cbbUser"));
    addFilter(QStringLiteral("文档类型："), cbbFileType = NamedCodeCombo(dm, "filetype", "cbbFileType"));
    addFilter(QStringLiteral("文档名称："), edtFileName = NamedLineEdit("edtFileName"));
    // Filled from the same "user" list as the keeper combo above, but it is a separate condition:
    // this one names the document's manager, the other the asset's keeper.
    addFilter(QStringLiteral("管理人员："), cbbEmpName = NamedCodeCombo(dm, "user", "cbbEmpName"));
    addFilter(QStringLiteral("存放位置："), edtAddress = NamedLineEdit("edtAddress"));
    addFilter(QStringLiteral("文档内容："), edtMemo1 = NamedLineEdit("edtMemo1"));

    // No column is given a footer here, which is why formShowing has to add one.
    DBGridEh1->setColumns({ListColumn("F_code", "资产编号", 100), ListColumn("F_name", "资产名称", 130),
        ListColumn("F_type", "资产分类", 150), ListColumn("F_spec", "规格型号", 100),
        ListColumn("F_useState", "使用情况", 80), ListColumn("F_user", "保管人员", 70),
        ListColumn("F_useDept", "使用部门", 90), ListColumn("fl_fileDate", "文档日期", 80, "yyyy-MM-dd", 1),
        ListColumn("fl_fileType", "文档类型", 90), ListColumn("Fl_fileName", "文档名称", 150),
        ListColumn("fl_empName", "管理人员", 70), ListColumn("fl_address", "存放位置", 160),
        ListColumn("fl_memo1", "文档内容", 160), ListColumn("fl_memo2", "备注信息", 140)});
}

void TfrmAssetWDdetailTJ::formShowing()
{
    // The list keeps its footer row, empty, like the other statistics lists; the grid shows one
    // only when a column has something to put there.
    const int count = int(DBGridEh1->columns().size());
    // With no columns there is no column 0 to change below.
    if (count == 0)
        return;
    // One column with a footer is enough to keep the row, so nothing is changed then. This also
    // leaves an existing footer on the first column alone instead of clearing its text.
    for (int i = 0; i < count; ++i)
        if (DBGridEh1->column(i).footerKind != FooterKind::None)
            return;
    GridColumn first = DBGridEh1->column(0);
    // The kind is what brings the row up, so it is set to Text even though the text is empty; with
    // None the row would not appear. The change is made on a copy and takes effect through
    // setColumn.
    first.footerKind = FooterKind::Text;
    first.footerValue.clear();
    DBGridEh1->setColumn(0, first);
}

void TfrmAssetWDdetailTJ::SpeedButton3Click()
{
    // Passing edttype as the target means that rowQuery needs no separate case for a picked
    // category.
    CategoryPicker::PickInto(dm(), this, edttype);
}

RowQuery TfrmAssetWDdetailTJ::rowQuery() const
{
    DocumentStatsFilter f;
    // Carries the document date, not a date of the asset.
    f.dates = dateRanges().at(0).filter();
    // The nested part describes the asset and the outer fields the document. Two pairs are easily
    // confused: asset.user is the keeper and empName the document's manager, while address is
    // where the document is stored, not the asset's location.
    f.asset.code = edtcode->text();
    f.asset.name = edtName->text();
    f.asset.category = edttype->text();
    f.asset.spec = edtspec->text();
    f.asset.gbCode = edtGBcode->text();
    f.asset.useDept = cbbUseDept->currentText();
    f.asset.useState = cbbUseState->currentText();
    f.asset.user = cbbUser->currentText();
    f.fileType = cbbFileType->currentText();
    f.fileName = edtFileName->text();
    f.empName = cbbEmpName->currentText();
    f.address = edtAddress->text();
    f.content = edtMemo1->text();
    return DocumentStatsRows(f, CurOper(), dm().dialect());
}
