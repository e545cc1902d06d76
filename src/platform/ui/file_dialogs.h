#pragma once

class QFileDialog;

namespace ovrin::ui {

// Makes the dialog tell its entries' icons and types by their names alone. Qt's own provider
// reads a file whose name it does not know to guess its type, and a company's setup.dta is such
// a file: opened and closed by this process while the company is open, it would drop the
// process's locks on it, and another program could then delete the company's log under it.
void ShowFilesByNameOnly(QFileDialog& dialog);

}  // namespace ovrin::ui
