/*
 * Registers the compiled-in phone page resources once, however often it's called.
 */
#include "PhonePage.h"

#include <QtGlobal>

void InstallPhonePage()
{
    static const bool installed = [] {
        Q_INIT_RESOURCE(phonepage);
        return true;
    }();
    Q_UNUSED(installed);
}
