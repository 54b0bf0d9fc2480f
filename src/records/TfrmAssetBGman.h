#pragma once

#include "RecordManForm.h"

#include <functional>

// "资产变更记录管理": the change records of every visible asset, with approval.
class TfrmAssetBGman : public RecordManForm
{
    Q_OBJECT
public:
    explicit TfrmAssetBGman(DataServices& dm, QWidget* parent = nullptr);

    // Run after an editor's save changed the register, to show it.
    void setAssetsChanged(std::function<void()> assetsChanged) { m_assetsChanged = std::move(assetsChanged); }

protected:
    RowQuery statement() const override;
    QStringList valueListNames(int listType, bool* ok) override;
    void openEditor(int mode) override;
    QString deleteQuestion() const override;

private:
    std::function<void()> m_assetsChanged;
};
