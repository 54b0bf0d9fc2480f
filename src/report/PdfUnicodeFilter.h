#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>

// Sits between Qt's PDF writer and the file and corrects the character map of every embedded font
// on its way through. Qt names each glyph after the lowest code point the font maps to it, and the
// CJK fonts map the Kangxi radicals and the radical supplement onto the glyphs of the ideographs
// they look like, so 部门 would read back (search, copy, pdftotext) as "部⻔". The correction keeps
// every byte count, so the offsets Qt writes into the file stay true.
class PdfUnicodeFilter : public QIODevice
{
public:
    explicit PdfUnicodeFilter(QIODevice* target);
    bool isSequential() const override { return true; }
    // Writes what is still held back; false when the file refuses it.
    bool finish();

    // The ideograph a radical code point stands for in the report fonts; 0 for any other.
    static char16_t ideographOf(char16_t radical);
    // One character map rewritten in place, with the same length.
    static QByteArray corrected(const QByteArray& cmap);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool pass(const QByteArray& bytes);

    QIODevice* m_target;
    QByteArray m_held;
    bool m_inMap = false;
    bool m_failed = false;
};
