#pragma once

#include "RecordManForm.h"

// "资产维修记录管理": the repairs of every visible asset, with approval.
class TfrmAssetWXman : public RecordManForm
{
    Q_OBJECT
public:
    explicit TfrmAssetWXman(DataServices& dm, QWidget* parent = nullptr);

protected:
    RowQuery statement() const override;
    QStringList valueListNames(int listType, bool* ok) override;
    void openEditor(int mode) override;
    QString deleteQuestion() const override;
};
