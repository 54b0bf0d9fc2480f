/*
 * Turns the category text of a sheet into a stored category path, using two hashes that add()
 * fills together: one by folded whole path, one by folded last step. Load() fills them from the
 * database, and resolve() and contains() then answer from memory alone. Create() works on the
 * category tree and leaves the hashes as they are, so an object loaded earlier does not know the
 * categories it adds.
 */
#include "ImportCategories.h"

#include "CategoryTree.h"
#include "DataServices.h"
#include "SqlValue.h"

namespace {

// Both hashes are keyed by this form, so a lookup has to fold its text too. Blanks inside a path
// stay, which is why resolve() tries NewPath() last.
QString fold(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

} // namespace

ImportCategories ImportCategories::Load(DataServices& dm, bool* ok)
{
    ImportCategories c;
    *ok = dm.readRows(QStringLiteral("select F_likecode from t_treecode where F_flag = :flag"),
        {{QStringLiteral("flag"), CategoryTree::typeFlag()}},
        [&c](const QVariant* values, int) { c.add(SqlValue::text(values[0])); });
    return c;
}

void ImportCategories::add(const QString& storedPath)
{
    if (storedPath.trimmed().isEmpty())
        return;
    m_paths.insert(fold(storedPath), storedPath);
    // Without a backslash lastIndexOf() gives -1, so the name starts at 0 and is the whole text.
    const QString name = fold(storedPath.mid(storedPath.lastIndexOf(QLatin1Char('\\')) + 1));
    // An ambiguous name keeps its entry with an empty path; removing the entry would let a third
    // category of that name look unique.
    const auto named = m_names.find(name);
    if (named == m_names.end())
        m_names.insert(name, storedPath);
    else if (!CategoryTree::SamePath(*named, storedPath))
        named->clear();
}

bool ImportCategories::contains(const QString& storedPath) const
{
    return storedPath.isEmpty() || m_paths.contains(fold(storedPath));
}

ImportCategories::Result ImportCategories::resolve(const QString& text) const
{
    const QString key = fold(text);
    if (key.isEmpty())
        return {};
    const auto path = m_paths.constFind(key);
    if (path != m_paths.cend())
        return {*path, {}};
    // The path under the root is tried before the names, so a top-level category wins even when
    // deeper ones bear the same name.
    if (!key.startsWith(QLatin1Char('\\'))) {
        const auto full = m_paths.constFind(CategoryTree::rootPath() + key);
        if (full != m_paths.cend())
            return {*full, {}};
        if (!key.contains(QLatin1Char('\\'))) {
            const auto named = m_names.constFind(key);
            if (named != m_names.cend() && !named->isEmpty())
                return {*named, {}};
            if (named != m_names.cend())
                return {{}, QStringLiteral("有多个名为“%1”的类别，请写出类别的完整路径").arg(text.trimmed())};
        }
    }
    // Blanks around the steps of a path do not count either ("\\ 家具 \\ 椅子").
    const auto steps = m_paths.constFind(fold(NewPath(text)));
    if (steps != m_paths.cend())
        return {*steps, {}};
    // Only this failure sets missing; an ambiguous name has returned above without it.
    return {{}, QStringLiteral("类别“%1”不存在，请先在资产类别中添加，或改为已有的类别").arg(text.trimmed()),
        true};
}

QString ImportCategories::NewPath(const QString& text)
{
    QStringList steps;
    for (const QString& step : text.split(QLatin1Char('\\'))) {
        if (!step.trimmed().isEmpty())
            steps << step.trimmed();
    }
    return steps.isEmpty() ? QString() : CategoryTree::NodePath(steps);
}

bool ImportCategories::Create(DataServices& dm, const QStringList& paths, QString* error)
{
    CategoryTree tree(dm);
    bool ok = false;
    const QList<CategoryNode> nodes = tree.Load(&ok);
    if (!ok) {
        *error = DataServices::failText();
        return false;
    }
    // Steps join this map as they are stored: with \\A missing, the paths \\A\B and \\A\C add A
    // once, then B and C under it.
    QHash<QString, QString> codes; // folded path -> code
    for (const CategoryNode& n : nodes)
        codes.insert(fold(n.data.path), n.data.code);
    for (const QString& path : paths) {
        QString parentPath = CategoryTree::rootPath();
        // Stays empty while the parent is the root.
        QString parentCode;
        for (const QString& step : path.mid(CategoryTree::rootPath().size()).split(QLatin1Char('\\'))) {
            const QString name = step.trimmed();
            if (name.isEmpty())
                continue;
            const QString childPath = CategoryTree::ChildPath(parentPath, name);
            const auto known = codes.constFind(fold(childPath));
            if (known != codes.cend()) {
                parentPath = childPath;
                parentCode = *known;
                continue;
            }
            const QString code = tree.NextNodeCode(parentCode, CategoryTree::NewChild);
            tNodeData stored;
            if (code.isEmpty() || tree.Add(code, name, childPath, &stored) != CategoryTree::Outcome::Done) {
                *error = QStringLiteral("类别“%1”无法添加").arg(childPath);
                return false;
            }
            codes.insert(fold(stored.path), stored.code);
            parentPath = stored.path;
            parentCode = stored.code;
        }
    }
    return true;
}
