#pragma once

#include <QString>

// The one rule by which two texts count as the same regardless of case, on both engines:
// surrounding blanks dropped and full Unicode case folding (ä = Ä, ａ = Ａ), nothing else
// (full-width and half-width letters stay different). Uniqueness checks and searches compare
// these keys; SQLite's NOCASE alone folds only A-Z.
QString FoldKey(const QString& text);
