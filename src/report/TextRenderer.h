#pragma once

#include "PageRenderer.h"

#include <QSaveFile>
#include <memory>

// Plain text or CSV, UTF-8. Text places each cell near its position on the page (one character
// per 2.5 mm, Chinese characters taking two) and ends a page with a form feed; CSV writes the
// cells of each row separated by ";".
class TextRenderer : public PageRenderer
{
public:
    enum class Kind { PlainText, Csv };
    explicit TextRenderer(Kind kind)
        : m_kind(kind)
    {
    }
    ~TextRenderer() override { cancel(); }
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

    // Columns a text takes in a fixed-width font.
    static int displayWidth(const QString& text);

private:
    Kind m_kind;
    std::unique_ptr<QSaveFile> m_file;
    int m_pages = 0;
};
