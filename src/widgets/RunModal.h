#pragma once

class QDialog;

namespace tarvonel::widgets {

// Runs a dialog until it is answered. One that has an owner blocks that window alone, not the
// whole program: the tray icon stays alive, so a restore from it can bring the dialog back.
int runModal(QDialog& dialog);

} // namespace tarvonel::widgets
