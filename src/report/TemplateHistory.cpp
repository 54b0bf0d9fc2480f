/*
 * Keeps whole template copies in a vector with an index to the current one; undo and redo only
 * move the index. reset has to come first, since it creates entry 0, which the edits build on.
 */
#include "TemplateHistory.h"

void TemplateHistory::reset(const ReportTemplate& state)
{
    m_steps.clear();
    m_steps.push_back({QString(), state, QString()});
    m_index = 0;
    m_clean = 0;
}

void TemplateHistory::record(const QString& text, const ReportTemplate& next, const QString& merge)
{
    m_steps.resize(m_index + 1);
    if (m_clean > m_index)
        m_clean = -1; // the saved state was undone and is now replaced: no way back to it
    if (!merge.isEmpty() && m_index > 0 && m_index != m_clean && m_steps[m_index].merge == merge) {
        m_steps[m_index].state = next;
        return;
    }
    m_steps.push_back({text, next, merge});
    ++m_index;
    if (int(m_steps.size()) > Limit + 1) {
        m_steps.erase(m_steps.begin());
        --m_index;
        // Dropping the oldest entry moves the saved index down by one. If entry 0 was the saved
        // one it is gone, and -1 matches no index.
        m_clean = m_clean > 0 ? m_clean - 1 : -1;
    }
}

void TemplateHistory::renameLast(const QString& text)
{
    m_steps[m_index].text = text;
}

QString TemplateHistory::undoText() const
{
    return canUndo() ? m_steps[m_index].text : QString();
}

QString TemplateHistory::redoText() const
{
    return canRedo() ? m_steps[m_index + 1].text : QString();
}

const ReportTemplate* TemplateHistory::undo()
{
    if (!canUndo())
        return nullptr;
    // Points into the vector, so the next record or reset can invalidate it.
    return &m_steps[--m_index].state;
}

const ReportTemplate* TemplateHistory::redo()
{
    if (!canRedo())
        return nullptr;
    return &m_steps[++m_index].state;
}
