#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

// PostgreSQL's text form of a one-dimensional array ("{a,\"b c\",NULL}"), as a result column of
// array_agg arrives: elements are unquoted or in double quotes with backslash escapes, and an
// unquoted NULL is a null element.
namespace PgArrayText {

// The elements in order: texts as QString, null elements as a null QVariant. False when text is
// not such an array (nothing is then promised about out).
bool Parse(QStringView text, std::vector<QVariant>* out);

} // namespace PgArrayText
