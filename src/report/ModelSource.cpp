/*
 * Walks the rows of an item model with a cursor, m_row, that skips rows not matching the master's
 * key. For a detail source the order is followMaster, then masterMoved and first for each master
 * row, since masterMoved takes the new key but leaves the cursor where it was. The model is not
 * owned and must outlive this object.
 */
#include "ModelSource.h"

#include <QAbstractItemModel>

ModelSource::ModelSource(const QAbstractItemModel* model, const QStringList& names)
    : m_model(model)
    , m_names(names)
{
    if (m_names.isEmpty())
        for (int c = 0; c < model->columnCount(); ++c)
            m_names.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
}

void ModelSource::followMaster(const QString& masterField, const QString& detailField)
{
    m_masterField = masterField;
    m_detailField = fieldIndex(detailField);
}

bool ModelSource::matches(int row) const
{
    if (!m_filtered)
        return true;
    const QVariant v = m_model->index(row, m_detailField).data(Qt::EditRole);
    // Null keys match nothing, not even each other; values are compared as text, so the number 7
    // matches "7".
    return !v.isNull() && !m_key.isNull() && v.toString() == m_key.toString();
}

void ModelSource::skipToMatch()
{
    while (m_row < m_model->rowCount() && !matches(m_row))
        ++m_row;
}

bool ModelSource::first()
{
    m_row = 0;
    skipToMatch();
    return !atEnd();
}

bool ModelSource::next()
{
    if (!atEnd()) {
        ++m_row;
        skipToMatch();
    }
    return !atEnd();
}

bool ModelSource::atEnd() const
{
    return m_row >= m_model->rowCount();
}

QVariant ModelSource::value(int field) const
{
    if (atEnd() || field < 0 || field >= m_names.size())
        return {};
    return m_model->index(m_row, field).data(Qt::EditRole);
}

void ModelSource::masterMoved(const DataSource& master)
{
    if (m_masterField.isEmpty())
        return;
    // With a negative detail field index the filter stays off and all rows pass.
    m_filtered = m_detailField >= 0;
    m_key = master.value(m_masterField);
}
