#pragma once

#include <QHash>
#include <QStringList>
#include <QTreeWidget>

class DataSource;

// What a template can show: every bound source with its fields, the form variables and the
// report's own values (page number, date). Items drag onto the designer's bands as fields.
class DesignDataTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DesignDataTree(QWidget* parent = nullptr);

    // Sources by name (not owned); variables under the category " 自定义变量".
    void fill(const QHash<QString, DataSource*>& sources, const QStringList& variables);
    // The expression of an item ("frxDM.F_code", "sCurKHname"); empty for a heading.
    static QString expressionOf(const QTreeWidgetItem* item);
    // A field as an expression: plain when it is a simple name, quoted otherwise.
    static QString fieldExpression(const QString& source, const QString& field);

Q_SIGNALS:
    // A field or variable was double-clicked: insert it.
    void chosen(const QString& expression);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};
