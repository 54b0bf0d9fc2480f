#include "TextCollation.h"

#include <cstring>
#include <memory>
#include <unicode/ucol.h>

namespace {

struct CollatorClose
{
    void operator()(UCollator* c) const { ucol_close(c); }
};

// One collator per thread: sorting may happen on a worker while the window sorts too.
UCollator* collator()
{
    thread_local std::unique_ptr<UCollator, CollatorClose> c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("zh", &status);
        if (U_FAILURE(status)) {
            ucol_close(opened);
            opened = nullptr;
        }
        return std::unique_ptr<UCollator, CollatorClose>(opened);
    }();
    return c.get();
}

const UChar* utf16(const QString& s)
{
    return reinterpret_cast<const UChar*>(s.utf16());
}

} // namespace

bool TextCollation::available()
{
    return collator() != nullptr;
}

QByteArray TextCollation::sortKey(QStringView text)
{
    UCollator* c = collator();
    if (!c)
        return {};
    const QString lower = text.toString().toLower();
    QByteArray key(qMax<qsizetype>(32, lower.size() * 4 + 8), Qt::Uninitialized);
    int32_t n = ucol_getSortKey(
        c, utf16(lower), int32_t(lower.size()), reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (n > key.size()) {
        key.resize(n);
        n = ucol_getSortKey(
            c, utf16(lower), int32_t(lower.size()), reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // The key ends with a zero byte that only terminates it.
    key.resize(qMax(0, n - 1));
    return key;
}

int TextCollation::compare(const QString& a, const QString& b)
{
    UCollator* c = collator();
    if (!c)
        return 0;
    const QString la = a.toLower(), lb = b.toLower();
    return int(ucol_strcoll(c, utf16(la), int32_t(la.size()), utf16(lb), int32_t(lb.size())));
}

namespace {

// Digits, lowercase ASCII letters and the hyphen (codes, dates): the collation orders them as
// their bytes order (the hyphen, punctuation, before digits before letters; no accents, no
// contractions), so two such texts compare by their bytes.
bool bytewise(const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'))
            return false;
    }
    return true;
}

} // namespace

int TextCollation::compareLowerUtf8(const char* a, int na, const char* b, int nb)
{
    if (bytewise(a, na) && bytewise(b, nb)) {
        const int r = std::memcmp(a, b, size_t(qMin(na, nb)));
        return r != 0 ? (r < 0 ? -1 : 1) : (na < nb ? -1 : na > nb ? 1 : 0);
    }
    UCollator* c = collator();
    if (!c)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    return int(ucol_strcollUTF8(c, a, na, b, nb, &status));
}
