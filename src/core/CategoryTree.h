#pragma once

#include "DataServices.h"
#include "DeptRestriction.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The record each node of a category tree view carries.
struct tNodeData
{
    int codeLength = 0; // characters of the code; 0 for the root
    QString code; // F_code; "000" for the root
    QString name; // F_name; for the root the caption given by the caller
    QString path; // F_likecode; "\\" for the root
};
Q_DECLARE_METATYPE(tNodeData)

// A stored category placed in its tree: parent is the index of its parent in the same list,
// -1 for a top-level category (a child of the unstored root).
struct CategoryNode
{
    tNodeData data;
    int parent = -1;
};

// The categories of one tree kind in t_treecode (the asset categories use the flag "type").
// A node's code is its parent's code plus three digits, so a subtree is a begins-with match on
// the code; a node's path ("\\" + names from the top level down, joined by "\") is what assets
// store in t_assets.F_type, so a category with everything below it is a begins-with match there.
// Failures are reported with ShowMess and answered with the failure value.
class CategoryTree
{
public:
    enum CodeMode { NewSibling = 1, NewChild = 2 };
    enum class Outcome {
        Done,
        Unchanged, // a rename that changes nothing but letter case or outer blanks
        Refused, // the name was refused with a message; nothing was written
        Failed // a database error, reported; nothing was written
    };

    explicit CategoryTree(DataServices& dm, const QString& flag = typeFlag());

    static QString typeFlag() { return QStringLiteral("type"); }
    static QString rootCode() { return QStringLiteral("000"); }
    static QString rootPath() { return QStringLiteral("\\\\"); }

    // Every run of three backslashes becomes two, left to right; a name that is empty or that
    // older data begins with a backslash would otherwise leave a path no begins-with match finds.
    static QString ReducePath(const QString& path);
    // Path of a node from the names of its ancestors and its own, top level first.
    static QString NodePath(const QStringList& namesTopDown);
    // Path of a node named name under the node whose path is parentPath (the root: "\\").
    static QString ChildPath(const QString& parentPath, const QString& name);
    // Whether two paths name the same category (outer blanks and letter case do not count).
    static bool SamePath(const QString& a, const QString& b);
    // path with oldPath at its start replaced, when path is oldPath or lies below it; path
    // unchanged otherwise. Compares as the database does: without regard to letter case.
    static QString ReplacePathPrefix(const QString& path, const QString& oldPath, const QString& newPath);
    // Places rows read in code order into their tree (see Load).
    static QList<CategoryNode> Arrange(const QList<tNodeData>& rowsInCodeOrder);

    // All categories in code order, each with its parent; one statement. ok is false after a
    // reported failure.
    QList<CategoryNode> Load(bool* ok = nullptr) const;
    // A free code for a new sibling or child of the node with this code (the root: empty code).
    // Numbers grow from the highest code under the same parent. Empty after a reported failure
    // or when the parent already holds the number "999".
    QString NextNodeCode(const QString& code, CodeMode mode) const;
    // Stores a new category named name at path (ChildPath of its parent and name). Names are
    // stored without outer blanks, the path's last step with them; stored, when given, receives
    // what was written. Refuses a name with a backslash or a path another category has.
    Outcome Add(
        const QString& code, const QString& name, const QString& path, tNodeData* stored = nullptr) const;
    // Renames the category with this code from oldPath to newPath (ChildPath of its parent and
    // newName, trimmed as Add does) and carries the new path into every asset and every category
    // at or below it, all in one transaction. A stored name with outer blanks is renamed even
    // when only the blanks go. Refuses as Add does.
    Outcome Rename(const QString& code, const QString& oldPath, const QString& newPath,
        const QString& newName, tNodeData* stored = nullptr) const;
    enum class NodeCheck { Stored, Missing, Failed };
    // Whether the category with this code is still stored, and its path now (another
    // workstation may have renamed or deleted it since a tree was loaded). Reports a failure.
    NodeCheck StoredNode(const QString& code, QString* path = nullptr) const;
    // Deletes the category and every category below it; assets keep their paths.
    bool Delete(const QString& code) const;

    enum class PathCheck { Stored, Missing, Failed };
    // Whether a write may store path as an asset's category: an empty path (no category) or the
    // path of a stored category. Runs inside the caller's transaction and holds the category
    // until it ends (a share lock on PostgreSQL; SQLite's write transaction excludes every
    // other writer), so a rename or delete cannot slip in before the caller commits. Reports
    // nothing.
    PathCheck CheckStoredPath(const QString& path) const;

    static const QString& addFailText(); // "数据连接失败，请与作者联系... "
    static const QString& backslashText(); // a name with a backslash is refused
    static const QString& takenText(); // "%1" is the name another category has
    static const QString& fullText(); // no number is left under the parent
    // "%1" is a path no category has (renamed or deleted meanwhile, or mistyped)
    static const QString& missingPathText();

private:
    // The name without outer blanks and path with its last step so written.
    static void cleanName(const QString& name, const QString& path, QString* cleanName, QString* cleanPath);
    // Refuses (with its message) a name the paths cannot hold or a path another node has; the
    // node being renamed (exceptCode) does not count against itself.
    Outcome checkName(
        const QString& name, const QString& path, const QString& exceptCode, const QString& failText) const;

    DataServices& m_dm;
    QString m_flag;
};

// " and " + the condition that column holds the category path or a path below it, without regard
// to case, NULL taken as empty text; param names its parameters (param, param + "From" and
// param + "To"). A category whose name merely begins with another's ("电脑配件" beside "电脑") is
// not below it. The condition is an equality and a range on the column, which its index answers.
SqlCondition CategorySubtreeCondition(
    const Dialect& dialect, const QString& column, const QString& path, const QString& param);
