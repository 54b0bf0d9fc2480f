#include "ImportCategories.h"

#include "CategoryTree.h"
#include "DataServices.h"
#include "SqlValue.h"

namespace {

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
    const QString name = fold(storedPath.mid(storedPath.lastIndexOf(QLatin1Char('\\')) + 1));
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
    return {{}, QStringLiteral("类别“%1”不存在，请先在资产类别中添加，或改为已有的类别").arg(text.trimmed())};
}
