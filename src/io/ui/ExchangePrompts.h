#pragma once
// The dialogs and messages of the SVG and DXF commands. The program shows the platform's modal
// dialogs; tests hand in their own answers so that nothing blocks.
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace skivora::ui {

class ExchangePrompts {
public:
  virtual ~ExchangePrompts() = default;
  // Shows a prepared dialog modally; true when it was confirmed.
  virtual bool runDialog(QDialog& dialog) = 0;
  // The save dialog: title, starting folder (empty: the platform's choice), proposed name, one
  // filter ("SVG Format (*.svg)") and the extension added to a bare name. Empty when cancelled.
  virtual QString chooseFileToSave(const QString& title, const QString& folder, const QString& name,
                                   const QString& filter, const QString& suffix) = 0;
  // The open dialog with one filter, matched in any letter case; empty when cancelled.
  virtual QString chooseFileToOpen(const QString& filter) = 0;
  virtual void showInformation(const QString& text) = 0;
  virtual void showError(const QString& text) = 0;
  // What was left out or passed over: the work went on. Prompts without a warning of their own
  // show it as they show an error.
  virtual void showWarning(const QString& text) { showError(text); }
  virtual bool askYesNo(const QString& text) = 0;
  // An input box filled with `value`; nullopt when cancelled.
  virtual std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& value) = 0;
};

std::unique_ptr<ExchangePrompts> makeModalExchangePrompts(QWidget* parent);

} // namespace skivora::ui
