#pragma once

#include "DataServices.h"

class QComboBox;

// Refills a drop-down's list from the first column of a statement, leaving its edit text as it
// was. Blank entries are skipped; on failure the list keeps what was added so far.
void FillComboFromQuery(DataServices& dm, const QString& sql, QComboBox* combo, const SqlParams& params = {});
