#pragma once

#include "ReportTemplate.h"

#include <QString>
#include <vector>

// The states a template went through in the designer, for undo and redo: each step is the
// template after an edit and the text that names the edit. Knows which state was last saved.
class TemplateHistory
{
public:
    // How many edits undo can go back.
    static constexpr int Limit = 500;

    // Starts over from state: no step to undo, nothing modified.
    void reset(const ReportTemplate& state);
    // Records next as the state after an edit named text; consecutive edits with the same
    // non-empty merge key make one step (unless the state before was the saved one).
    void record(const QString& text, const ReportTemplate& next, const QString& merge = {});
    // Renames the last step (a cut is recorded by its removal).
    void renameLast(const QString& text);

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < int(m_steps.size()); }
    QString undoText() const;
    QString redoText() const;
    // The state to go back or forward to; null when there is none.
    const ReportTemplate* undo();
    const ReportTemplate* redo();

    // Differs from the last saved (or opened) state.
    bool isModified() const { return m_index != m_clean; }
    void markSaved() { m_clean = m_index; }

private:
    struct Step
    {
        QString text;
        ReportTemplate state;
        QString merge;
    };
    std::vector<Step> m_steps;
    int m_index = 0;
    int m_clean = 0;
};
