#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class DataServices;

// The asset categories an import may name, as the asset card allows them: an asset's category is
// the path of a stored category, or none. A sheet may give the full path ("\\电子设备\计算机"),
// the path without its leading backslashes ("电子设备\计算机") or, where only one category bears
// it, the category's own name ("计算机"); each becomes the stored path. Letter case and outer
// blanks do not count, as the database's path comparison ignores them.
class ImportCategories
{
public:
    // The stored categories; ok false after a database failure (not shown).
    static ImportCategories Load(DataServices& dm, bool* ok);
    void add(const QString& storedPath);

    struct Result
    {
        QString path; // the stored path; empty for no category
        QString reason; // empty when found
        bool missing = false; // no category has the text: one could be added (NewPath)
        bool ok() const { return reason.isEmpty(); }
    };
    // The stored path text names, or why it names none. An empty text is no category.
    Result resolve(const QString& text) const;
    bool contains(const QString& storedPath) const;

    // The path a category added for text gets: the steps of the text without outer blanks under
    // the root ("电子设备\计算机" and "\\电子设备\计算机" alike become "\\电子设备\计算机").
    // Empty when the text names no step.
    static QString NewPath(const QString& text);
    // Adds the categories of paths (NewPath texts) with every step above them the tree lacks,
    // each with the code the category editor gives a new child (CategoryTree::NextNodeCode).
    // Runs inside the caller's transaction, so the categories come and go with what it writes.
    // False with the reason when a category cannot be stored (nothing is undone here).
    static bool Create(DataServices& dm, const QStringList& paths, QString* error);

private:
    QHash<QString, QString> m_paths; // folded path -> stored path
    QHash<QString, QString> m_names; // folded last step -> stored path; empty when several
};
