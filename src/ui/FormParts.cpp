/*
 * Builds widgets and grid column descriptions in one call each, so forms can list their parts
 * compactly. The widgets are created without a parent, so the caller must put them in a layout or
 * otherwise own them.
 */
#include "FormParts.h"

#include "CodeListCombo.h"

#include <QLineEdit>

QLineEdit* NamedLineEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

CodeListCombo* NamedCodeCombo(DataServices& dm, const char* key, const char* name)
{
    auto* c = new CodeListCombo(dm, QLatin1String(key));
    c->setObjectName(QLatin1String(name));
    return c;
}

GridColumn ListColumn(const char* field, const char* caption, int width, const char* format, int align)
{
    GridColumn c {QLatin1String(field), QString::fromUtf8(caption), width};
    c.displayFormat = QString::fromUtf8(format);
    c.alignment = align;
    return c;
}
