#pragma once

#include "DataGrid.h"

class CodeListCombo;
class DataServices;
class QLineEdit;

// The small pieces the filter and list forms are put together from.

// An empty line edit carrying the object name its form refers to it by.
QLineEdit* NamedLineEdit(const char* name);
// A drop-down of the code list key (filled when entered), with its object name.
CodeListCombo* NamedCodeCombo(DataServices& dm, const char* key, const char* name);
// A grid column: field, caption (UTF-8), width, display format and alignment (-1 the field's own).
GridColumn ListColumn(
    const char* field, const char* caption, int width, const char* format = "", int align = -1);
