#pragma once

#include "RecordManForm.h"

class QCheckBox;

// "资产借用记录管理": the lendings of every visible asset, with approval and returns. Returned
// lendings show only with "包含已归还"; overdue ones are drawn red and the value list offers them
// as "逾期未还".
class TfrmAssetJYman : public RecordManForm
{
    Q_OBJECT
public:
    explicit TfrmAssetJYman(DataServices& dm, QWidget* parent = nullptr);

    // Opens the return editor for the current lending: recording a return of a lent one,
    // editing that of a returned one; nothing on an empty list or another flag.
    void tbGuiHuanClick();

    QAction* tbGuiHuan;
    QCheckBox* CheckBox1; // 包含已归还

protected:
    RowQuery statement() const override;
    QStringList valueListNames(int listType, bool* ok) override;
    void openEditor(int mode) override;
    QString deleteQuestion() const override;
    void layoutLoaded() override;
};
