#pragma once

#include "OperState.h"

// Gives a test a fresh login state for its lifetime (an operator of the given name, no
// restriction) and puts the program's state back afterwards.
class ScopedOperState
{
public:
    explicit ScopedOperState(const QString& operName = {})
        : m_saved(CurOper())
    {
        CurOper() = OperState();
        CurOper().OperName = operName;
    }
    ~ScopedOperState() { CurOper() = m_saved; }
    ScopedOperState(const ScopedOperState&) = delete;
    ScopedOperState& operator=(const ScopedOperState&) = delete;

private:
    OperState m_saved;
};
