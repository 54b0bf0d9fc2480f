#pragma once

#include <QString>

// The one rule by which two texts count as the same regardless of case, on both engines:
// surrounding blanks dropped and full Unicode case folding (ä = Ä, ａ = Ａ), nothing else
// (full-width and half-width letters stay different). Uniqueness checks and searches compare
// these keys; SQLite's NOCASE alone folds only A-Z.
QString FoldKey(const QString& text);

// The text case-folded as FoldKey() folds it, blanks kept: what a search compares, so that a
// pattern's wildcards and blanks keep their places.
QString FoldText(const QString& text);

// True when folding changes the code point c (A-Z among them).
bool FoldChanges(char32_t c);

// True when some other code point folds to c in a way that a server's own case-insensitive LIKE
// might not see: a non-ASCII c with a case partner, or an ASCII letter that a non-ASCII letter
// folds to (the Kelvin sign to k). A search pattern holding only other characters is matched
// by any server's ILIKE on at least every row it matches after folding.
bool FoldReachedFromElsewhere(char32_t c);

// The code points on which the Unicode lowercase mapping and folding part (lowercase side,
// folded side, of equal length): a lowercase text translated this way is the folded text, except
// for U+0130, which lowercases to two code points and is left to the caller.
void FoldBeyondLowercase(QString* lowercase, QString* folded);
