#include "CategoryTree.h"

#include "DbTransaction.h"
#include "HostServices.h"
#include "RowVersion.h"
#include "SqlValue.h"
#include "TextFold.h"

#include <QSqlQuery>

namespace {

const QChar kSep = QLatin1Char('\\');

} // namespace

CategoryTree::CategoryTree(DataServices& dm, const QString& flag)
    : m_dm(dm)
    , m_flag(flag)
{
}

const QString& CategoryTree::addFailText()
{
    static const QString t = QStringLiteral("数据连接失败，请与作者联系... ");
    return t;
}

const QString& CategoryTree::backslashText()
{
    static const QString t = QStringLiteral("类别名称中不能含有反斜杠“\\”，它用来分隔分类路径的各级！");
    return t;
}

const QString& CategoryTree::takenText()
{
    static const QString t = QStringLiteral("同一级中已有名为“%1”的类别，请换一个名称！");
    return t;
}

const QString& CategoryTree::fullText()
{
    static const QString t = QStringLiteral("该类别下的类别编号已用到999，不能再增加新的类别！");
    return t;
}

const QString& CategoryTree::missingPathText()
{
    static const QString t = QStringLiteral("类别“%1”不存在，可能已被其他操作员修改或删除，请重新选择类别！");
    return t;
}

QString CategoryTree::ReducePath(const QString& path)
{
    QString out = path;
    return out.replace(QStringLiteral("\\\\\\"), rootPath());
}

QString CategoryTree::NodePath(const QStringList& namesTopDown)
{
    return ReducePath(rootPath() + namesTopDown.join(kSep));
}

QString CategoryTree::ChildPath(const QString& parentPath, const QString& name)
{
    // The root's path already ends in a separator.
    if (parentPath.trimmed() == rootPath())
        return ReducePath(parentPath + name);
    return ReducePath(parentPath + kSep + name);
}

bool CategoryTree::SamePath(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString CategoryTree::ReplacePathPrefix(const QString& path, const QString& oldPath, const QString& newPath)
{
    if (path.compare(oldPath, Qt::CaseInsensitive) == 0)
        return newPath;
    if (path.size() > oldPath.size() && path.at(oldPath.size()) == kSep
        && path.startsWith(oldPath, Qt::CaseInsensitive))
        return newPath + path.mid(oldPath.size());
    return path;
}

QList<CategoryNode> CategoryTree::Arrange(const QList<tNodeData>& rowsInCodeOrder)
{
    QList<CategoryNode> nodes;
    nodes.reserve(rowsInCodeOrder.size());
    auto length = [&](int i) { return i < 0 ? 0 : nodes[i].data.codeLength; };
    auto parentOf = [&](int i) { return i < 0 ? -1 : nodes[i].parent; };
    int previous = -1;
    for (const tNodeData& row : rowsInCodeOrder) {
        const int len = row.codeLength;
        int parent = previous;
        if (len <= length(previous)) {
            // Climb to the first node not longer than this one: its sibling when it is as long,
            // otherwise (a row whose parent is missing) its parent.
            int n = previous;
            while (n >= 0 && length(n) > len)
                n = parentOf(n);
            parent = n >= 0 && length(n) == len ? parentOf(n) : n;
        }
        nodes.append({row, parent});
        previous = int(nodes.size()) - 1;
    }
    return nodes;
}

QList<CategoryNode> CategoryTree::Load(bool* ok) const
{
    QList<tNodeData> rows;
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    const bool opened = m_dm.OpenQuery(
        QStringLiteral(
            "select F_code,F_name,F_likecode from t_treecode where F_flag = :flag order by F_code"),
        q, {{QStringLiteral("flag"), m_flag}});
    if (ok)
        *ok = opened;
    if (!opened)
        return {};
    while (q.next()) {
        tNodeData d;
        d.code = SqlValue::text(q.value(0));
        d.codeLength = int(d.code.size());
        d.name = SqlValue::text(q.value(1));
        d.path = SqlValue::text(q.value(2));
        rows.append(std::move(d));
    }
    return Arrange(rows);
}

CategoryTree::NodeCheck CategoryTree::StoredNode(const QString& code, QString* path) const
{
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    if (!m_dm.OpenQuery(
            QStringLiteral("select F_likecode from t_treecode where F_code = :code and F_flag = :flag"), q,
            {{QStringLiteral("code"), code}, {QStringLiteral("flag"), m_flag}}))
        return NodeCheck::Failed;
    if (!q.next())
        return NodeCheck::Missing;
    if (path)
        *path = SqlValue::text(q.value(0));
    return NodeCheck::Stored;
}

QString CategoryTree::NextNodeCode(const QString& code, CodeMode mode) const
{
    const QString prefix = mode == NewSibling ? code.left(qMax(0, int(code.size()) - 3)) : code;
    // The highest code among the parent's children only: a row of another level or a missing
    // parent must not decide the numbering.
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    if (!m_dm.run(q,
            QStringLiteral("select Max(F_code) from t_treecode where F_code like :prefix")
                + Dialect::likeEscape() + QStringLiteral(" and F_flag = :flag and Len(F_code) = :len"),
            {{QStringLiteral("prefix"), Dialect::escapeLike(prefix) + QLatin1Char('%')},
                {QStringLiteral("flag"), m_flag}, {QStringLiteral("len"), int(prefix.size()) + 3}})) {
        m_dm.reportFailure(DataServices::failText());
        return {};
    }
    const QString highest = q.next() ? SqlValue::text(q.value(0)) : QString();
    if (highest.isEmpty())
        return prefix + QStringLiteral("001");
    bool digits = false;
    const int last = highest.right(3).toInt(&digits);
    if (!digits || last >= 999) {
        // Past "999" the group would wrap to "000" and collide with another node's code.
        ShowMess(fullText(), MessWarning);
        return {};
    }
    return prefix + QStringLiteral("%1").arg(last + 1, 3, 10, QLatin1Char('0'));
}

CategoryTree::Outcome CategoryTree::checkName(
    const QString& name, const QString& path, const QString& exceptCode, const QString& failText) const
{
    if (name.contains(kSep)) {
        ShowMess(backslashText(), MessWarning);
        return Outcome::Refused;
    }
    // Two categories with one path could no longer be told apart by their assets, and renaming
    // either would carry the other's assets along. Paths are compared by their folded keys, the
    // same on every engine; a tree holds a few hundred nodes.
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    if (!m_dm.run(q, QStringLiteral("select F_code, F_likecode from t_treecode where F_flag = :flag"),
            {{QStringLiteral("flag"), m_flag}})) {
        ShowMess(failText, MessError);
        return Outcome::Failed;
    }
    const QString key = FoldKey(path);
    bool taken = false;
    while (!taken && q.next())
        taken = FoldKey(SqlValue::text(q.value(1))) == key
            && (exceptCode.isEmpty() || SqlValue::text(q.value(0)) != exceptCode);
    if (taken) {
        ShowMess(takenText().arg(name), MessWarning);
        return Outcome::Refused;
    }
    return Outcome::Done;
}

void CategoryTree::cleanName(const QString& name, const QString& path, QString* cleanName, QString* cleanPath)
{
    *cleanName = name.trimmed();
    // The path ends in the name as given; its parent's part is kept exactly as stored, so the
    // node stays below its parent whatever blanks older data gave the parent.
    *cleanPath = path.endsWith(name) ? ReducePath(path.chopped(name.size()) + *cleanName) : path;
}

CategoryTree::Outcome CategoryTree::Add(
    const QString& code, const QString& rawName, const QString& rawPath, tNodeData* stored) const
{
    QString name, path;
    cleanName(rawName, rawPath, &name, &path);
    if (const Outcome o = checkName(name, path, QString(), addFailText()); o != Outcome::Done)
        return o;
    QSqlQuery q(m_dm.database());
    if (!m_dm.run(q,
            QStringLiteral("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                           "values (:code, :name, :path, :flag)"),
            {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}, {QStringLiteral("path"), path},
                {QStringLiteral("flag"), m_flag}})) {
        ShowMess(addFailText(), MessError);
        return Outcome::Failed;
    }
    if (stored)
        *stored = tNodeData {int(code.size()), code, name, path};
    return Outcome::Done;
}

CategoryTree::Outcome CategoryTree::Rename(const QString& code, const QString& oldPath,
    const QString& rawPath, const QString& rawName, tNodeData* stored) const
{
    QString newName, newPath;
    cleanName(rawName, rawPath, &newName, &newPath);
    // Only letter case does not count: a stored name with outer blanks must be able to lose them.
    if (oldPath.compare(newPath, Qt::CaseInsensitive) == 0)
        return Outcome::Unchanged;
    if (const Outcome o = checkName(newName, newPath, code, DataServices::failText()); o != Outcome::Done)
        return o;
    // "Below" means after a separator: renaming "\\电脑" must leave "\\电脑配件" alone.
    const SqlParams carry = {{QStringLiteral("oldPath"), oldPath},
        {QStringLiteral("below"), Dialect::escapeLike(oldPath + kSep) + QLatin1Char('%')},
        {QStringLiteral("newPath"), newPath}, {QStringLiteral("rest"), int(oldPath.size()) + 1},
        {QStringLiteral("flag"), m_flag}};
    const QString esc = Dialect::likeEscape();
    // Every asset moved counts as changed: a card still open on it must not write the old path back.
    const QString assets = QStringLiteral("update t_assets set F_type = :newPath || substr(F_type, :rest), ")
        + RowVersion::Advance + QStringLiteral(" where F_type = :oldPath or F_type like :below") + esc;
    const QString paths
        = QStringLiteral("update t_treecode set F_likecode = :newPath || substr(F_likecode, :rest) "
                         "where F_flag = :flag and (F_likecode = :oldPath or F_likecode like :below")
        + esc + QLatin1Char(')');
    const QString node = QStringLiteral("update t_treecode set F_name = :name, F_likecode = :newPath "
                                        "where F_code = :code and F_flag = :flag");
    const SqlParams own = {{QStringLiteral("name"), newName}, {QStringLiteral("newPath"), newPath},
        {QStringLiteral("code"), code}, {QStringLiteral("flag"), m_flag}};

    // The assets, the paths below and the node's own row change together or not at all. The
    // category rows go first: their row locks make a save that checked the old path (and holds
    // it) finish before the assets are carried, and a save that comes later find the path gone.
    DbTransaction tx(m_dm.database());
    QSqlQuery q(m_dm.database());
    SqlParams assetParams = carry;
    assetParams.remove(QStringLiteral("flag"));
    const bool ok = tx.ok() && m_dm.run(q, paths, carry) && m_dm.run(q, node, own)
        && m_dm.run(q, assets, assetParams) && tx.commit();
    if (!ok) {
        m_dm.reportFailure(DataServices::failText());
        return Outcome::Failed;
    }
    if (stored)
        *stored = tNodeData {int(code.size()), code, newName, newPath};
    return Outcome::Done;
}

bool CategoryTree::Delete(const QString& code) const
{
    // An empty code would match every row of the tree.
    if (code.isEmpty())
        return false;
    return m_dm.ExecSql(QStringLiteral("delete from t_treecode where F_code like :code")
            + Dialect::likeEscape() + QStringLiteral(" and F_flag = :flag"),
        {{QStringLiteral("code"), Dialect::escapeLike(code) + QLatin1Char('%')},
            {QStringLiteral("flag"), m_flag}});
}

CategoryTree::PathCheck CategoryTree::CheckStoredPath(const QString& path) const
{
    if (path.isEmpty())
        return PathCheck::Stored;
    QString sql = QStringLiteral("select F_code from t_treecode where F_flag = :flag and F_likecode = :path");
    // A rename or delete waits for this transaction; one that went first leaves no row here
    // (READ COMMITTED re-reads a row changed meanwhile before it locks it).
    if (m_dm.dialect().isPostgres())
        sql += QStringLiteral(" for share");
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    if (!m_dm.run(q, sql, {{QStringLiteral("flag"), m_flag}, {QStringLiteral("path"), path}}))
        return PathCheck::Failed;
    const bool found = q.next();
    q.finish();
    return found ? PathCheck::Stored : PathCheck::Missing;
}

SqlCondition CategorySubtreeCondition(
    const Dialect& dialect, const QString& column, const QString& path, const QString& param)
{
    // The paths below are those beginning with the path and a backslash: the half-open range up
    // to the same text with "]", the character after the backslash, which an index on the column
    // answers where a LIKE would not.
    const QString from = param + QStringLiteral("From");
    const QString to = param + QStringLiteral("To");
    const QString prefix = path.endsWith(kSep) ? path : path + kSep;
    const QString operand = dialect.rangeOperand(column);
    // An empty path stands for the assets without a category, NULL among them.
    const QString equals = path.isEmpty() ? QStringLiteral("isNull(%1,'') = :%2").arg(column, param)
                                          : QStringLiteral("%1 = :%2").arg(operand, param);
    SqlCondition c;
    c.sql = QStringLiteral(" and (%1 or (%2 >= :%3 and %2 < :%4))").arg(equals, operand, from, to);
    c.params.insert(param, path);
    c.params.insert(from, prefix);
    c.params.insert(to, prefix.chopped(1) + QLatin1Char(']'));
    return c;
}
