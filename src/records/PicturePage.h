#pragma once

#include "DetailPage.h"

class QListWidget;
class QListWidgetItem;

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
    bool implements(int code) const override;
    // Stores a picture file chosen by the operator under a name he gives.
    void add() override;
    // Shows the selected picture in the viewer and stores what it brings back under another name.
    void edit() override;
    // Gives the selected picture another name.
    void rename() override;
    // Deletes the selected picture after asking.
    void remove() override;

    QListWidget* ListView2;

protected:
    void reload() override;

private:
    void showThumbnails();
    // The selected thumbnail; nullptr after telling the operator emptyText (error) or
    // unselectedText (information).
    QListWidgetItem* chosenPicture(const QString& emptyText, const QString& unselectedText) const;
    // Rebuilds the list and selects the thumbnail at row (the last one when fewer remain).
    void showThumbnailsAt(int row);

    QWidget* m_page;
    bool m_chosen = false;
};
