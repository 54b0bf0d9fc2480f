#pragma once

#include <QString>

struct ReportTemplate;

// Fits a template to the width of its page (as just changed by a page setup): when its objects
// reach past the right margin, everything is narrowed by one scale, type included, so no column
// is left off the paper. False, with the reason in why and the template unchanged, when the type
// would get smaller than GridPrintTemplate::Floor points (or smaller than it was, for type that
// already is).
bool FitTemplateToPage(ReportTemplate* report, QString* why);
