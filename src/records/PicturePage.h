#pragma once

#include "DetailPage.h"

class QListWidget;

// The pictures page: thumbnails of the current asset's pictures (t_ImageREC). Reading and
// decoding pictures is slow, so the thumbnails are built only while the page is the chosen one,
// and again each time it is chosen. It offers "更名" and neither sorting nor export.
class PicturePage : public DetailPage
{
    Q_OBJECT
public:
    PicturePage(const DetailPageContext& context, QWidget* parentWidget);

    QWidget* widget() const override { return m_page; }
    void clear() override;
    void setChosen(bool chosen) override;
    bool offers(int code) const override;
    // Deletes the selected picture after asking.
    void remove() override;

    QListWidget* ListView2;

protected:
    void reload() override;

private:
    void showThumbnails();

    QWidget* m_page;
    bool m_chosen = false;
};
