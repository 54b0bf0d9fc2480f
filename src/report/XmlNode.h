#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// An element this program does not know, kept as read so a template saved by a newer program
// keeps it when an older one saves the template again.
struct XmlNode
{
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XmlNode> children;

    bool operator==(const XmlNode&) const = default;
};
