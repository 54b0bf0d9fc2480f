#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The order of texts in lists and grids: Chinese characters by pinyin, other letters
// alphabetically, without regard to case (the lowercase forms are compared, so texts that differ
// only in case are equal here and keep their order by the rows' keys). This is ICU's collation
// for Chinese, the one PostgreSQL's "zh-x-icu" applies to a citext column, so both engines order
// a list alike.
class TextCollation
{
public:
    // Bytes that order as the texts do (byte by byte; a prefix first). Empty only when ICU cannot
    // be had, which then orders every text alike.
    static QByteArray sortKey(QStringView text);
    // <0, 0 or >0 as a orders before, with or after b.
    static int compare(const QString& a, const QString& b);
    // compare() of texts already in lowercase, as UTF-8: what sortKey() orders, without making
    // the keys.
    static int compareLowerUtf8(const char* a, int na, const char* b, int nb);
    // False when the collation cannot be opened (the ICU data is missing).
    static bool available();
};
