/*
 * Builds a tree whose leaves carry an expression under a private role, while headings carry none.
 * That stored expression feeds both ways out: a double click emits it through chosen, and a drag
 * packs it in the format that DesignCanvas accepts. fill rebuilds the whole tree and has to run
 * again when sources or variables change.
 */
#include "DesignDataTree.h"

#include "DataSource.h"
#include "DesignCanvas.h"

#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int ExpressionRole = Qt::UserRole + 1;

} // namespace

DesignDataTree::DesignDataTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderLabel(QStringLiteral("数据"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Headings have no expression, so double-clicking one emits nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString e = expressionOf(item);
        if (!e.isEmpty())
            emit chosen(e);
    });
}

QString DesignDataTree::fieldExpression(const QString& source, const QString& field)
{
    // Only ASCII letters, digits and underscores, not starting with a digit, count as simple:
    // F_code gives frxDM.F_code, while 单价 gives frxDM."单价". The source name is never quoted.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (simple.match(field).hasMatch())
        return source + QLatin1Char('.') + field;
    return source + QStringLiteral(".\"") + field + QLatin1Char('"');
}

void DesignDataTree::fill(const QHash<QString, DataSource*>& sources, const QStringList& variables)
{
    // Deletes the old items, so pointers to them must not be kept across a call. The sources are
    // read only during the call.
    clear();
    QStringList names = sources.keys();
    // The operation's own rows first, the main window's after them in their order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The hash has no order of its own. frxDM goes first and the rest are sorted by name: abc,
        // frxDM, zz becomes frxDM, abc, zz.
        const bool am = a == QLatin1String("frxDM");
        const bool bm = b == QLatin1String("frxDM");
        return am != bm ? am : a < b;
    });
    for (const QString& name : names) {
        auto* top = new QTreeWidgetItem(this, {name});
        // Enabled only, so a heading opens but can be neither selected nor dragged.
        top->setFlags(Qt::ItemIsEnabled);
        const DataSource* source = sources.value(name);
        // A name bound to no source still shows as a heading, without fields.
        if (!source)
            continue;
        for (const QString& field : source->fieldNames()) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, ExpressionRole, fieldExpression(name, field));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    auto* custom = new QTreeWidgetItem(this, {QStringLiteral(" 自定义变量")});
    custom->setFlags(Qt::ItemIsEnabled);
    for (const QString& v : variables) {
        auto* item = new QTreeWidgetItem(custom, {v});
        item->setData(0, ExpressionRole, v);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    custom->setExpanded(true);
    auto* system = new QTreeWidgetItem(this, {QStringLiteral("系统变量")});
    system->setFlags(Qt::ItemIsEnabled);
    const QList<QPair<QString, QString>> builtins = {{QStringLiteral("Page"), QStringLiteral("页码")},
        {QStringLiteral("TotalPages"), QStringLiteral("总页数")},
        {QStringLiteral("Date"), QStringLiteral("打印日期")},
        {QStringLiteral("Time"), QStringLiteral("打印时间")},
        {QStringLiteral("Line"), QStringLiteral("行号")}};
    for (const auto& b : builtins) {
        // The caption adds an explanation; the bare name stored below is what gets inserted.
        auto* item = new QTreeWidgetItem(system, {QStringLiteral("%1（%2）").arg(b.first, b.second)});
        item->setData(0, ExpressionRole, b.first);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    // Opens the first source, or the variables when there are no sources.
    if (topLevelItemCount() > 0)
        topLevelItem(0)->setExpanded(true);
}

QString DesignDataTree::expressionOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ExpressionRole).toString() : QString();
}

QStringList DesignDataTree::mimeTypes() const
{
    return {DesignCanvas::fieldMimeType()};
}

QMimeData* DesignDataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Without data the view starts no drag.
    if (items.isEmpty() || expressionOf(items.first()).isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Sent without brackets, because dropExpression adds them. The plain text below has them
    // already, for targets that just take text.
    data->setData(DesignCanvas::fieldMimeType(), expressionOf(items.first()).toUtf8());
    data->setText(QLatin1Char('[') + expressionOf(items.first()) + QLatin1Char(']'));
    return data;
}
