#pragma once

#include "ReportFont.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

// Measures text on a device of fixed resolution (one pixel a logical unit) with unhinted fonts,
// so the same data breaks into the same lines and pages on every machine and every output.
class TextMeasure
{
public:
    TextMeasure();

    int lineHeight(const ReportFont& font);
    // The lines of a text in a box of that inner width: its own line breaks, and with wrap,
    // breaks at word boundaries (anywhere in Chinese text) to fit.
    QStringList lines(const QString& text, const ReportFont& font, int width, bool wrap);

private:
    struct Entry
    {
        QFont font;
        int lineHeight = 0;
    };
    Entry& entry(const ReportFont& font);

    QImage m_device;
    QHash<QString, Entry> m_fonts;
};
