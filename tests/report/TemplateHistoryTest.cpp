#include "TemplateHistory.h"

#include <gtest/gtest.h>

namespace {

ReportTemplate named(const QString& name)
{
    ReportTemplate t;
    t.name = name;
    return t;
}

} // namespace

// The designer asks before closing only while the history says modified: a saved state that can
// no longer be reached must never read as the current one again.
TEST(TemplateHistory, AnEditAfterUndoingPastTheSaveIsModifiedAtTheSavedPlace)
{
    TemplateHistory h;
    h.reset(named("a"));
    h.record("1", named("b"));
    h.markSaved();
    h.undo();
    EXPECT_TRUE(h.isModified());
    h.record("2", named("c")); // the same place in the history as the saved "b", another state
    EXPECT_TRUE(h.isModified());
    h.undo();
    EXPECT_TRUE(h.isModified());
}

TEST(TemplateHistory, StepsWithOneMergeKeyAreOneUndoUnlessTheSaveLiesBetween)
{
    TemplateHistory h;
    h.reset(named("a"));
    h.record("move", named("b"), "k");
    h.record("move", named("c"), "k");
    EXPECT_EQ(h.redoText(), QString());
    ASSERT_TRUE(h.undo());
    EXPECT_FALSE(h.canUndo()) << "two nudges are one step";
    h.redo();
    h.markSaved();
    h.record("move", named("d"), "k");
    const ReportTemplate* back = h.undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "c") << "the saved state keeps its own step";
    EXPECT_FALSE(h.isModified());
}

TEST(TemplateHistory, TheOldestStepGoesAtTheLimitAndTheSavedPlaceMovesWithIt)
{
    TemplateHistory h;
    h.reset(named("0"));
    h.markSaved();
    for (int i = 1; i <= TemplateHistory::Limit + 1; ++i)
        h.record(QString::number(i), named(QString::number(i)));
    int undos = 0;
    const ReportTemplate* last = nullptr;
    while (const ReportTemplate* t = h.undo()) {
        last = t;
        ++undos;
    }
    EXPECT_EQ(undos, TemplateHistory::Limit);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, "1");
    EXPECT_TRUE(h.isModified()) << "the saved state fell out of the history";
}
