#pragma once

#include <QList>

class QWidget;

// Sets a form's Tab (and Enter) order to the widgets in the order given, in one call. A widget
// that takes no focus itself (a row of fields, a date with its check box) stands for its
// focusable children in the order they were made; one that Tab skips (a memo taking only
// clicks) stays out of the order.
void SetTabOrder(const QList<QWidget*>& widgets);
