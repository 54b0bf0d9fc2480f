#include "TfrmOperGl.h"

void ShowOperatorList(DataServices&, QWidget*) {}
