#pragma once

#include <QDialog>

// The about box: product, version and the organisation the program is registered to.
class TfrmAboutInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAboutInfo(QWidget* parent = nullptr);
};

void ShowAboutInfo(QWidget* parent);
