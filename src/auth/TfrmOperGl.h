#pragma once

class DataServices;
class QWidget;

// Opens the operator list.
void ShowOperatorList(DataServices& dm, QWidget* parent);
