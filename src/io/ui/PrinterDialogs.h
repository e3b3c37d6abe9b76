#pragma once
// The platform's print and page-setup dialogs run on a printer, or the run a test hands in.
#include <QDialog>
#include <QPrinter>
#include <functional>

namespace skivora::ui {

// Runs one dialog on the printer; true when the user confirmed.
using RunPrinterDialog = std::function<bool(QPrinter&)>;

// `run` when given, else a modal Dialog (QPrintDialog, QPageSetupDialog) on the printer.
template <class Dialog> bool confirmOnPrinter(const RunPrinterDialog& run, QPrinter& printer, QWidget* parent)
{
  if (run) return run(printer);
  Dialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace skivora::ui
