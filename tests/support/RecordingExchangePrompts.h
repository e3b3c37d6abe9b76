/*
 * Stands in for the user: the overrides answer at once from what the test set beforehand, and
 * apart from askText they record the call first. File names and texts come from queues, used up
 * front to back, one a call, while yes/no questions share one fixed answer.
 */
#pragma once
// Answers for the dialogs and messages of the exchange prompts, given in advance, and a record of
// what was asked and shown: window tests run the commands without a modal dialog.
#include "io/ui/ExchangePrompts.h"

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace skivora::test {

struct SaveRequest {
  QString title, folder, name, filter, suffix;
};

class RecordingExchangePrompts : public ui::ExchangePrompts {
public:
  // Called in place of running the dialog: it may work the dialog's fields, and its result is
  // returned as the outcome. The default accepts without showing anything.
  std::function<bool(QDialog&)> dialog = [](QDialog&) { return true; };
  std::deque<QString> saveFiles;
  std::deque<QString> openFiles;
  std::deque<QString> texts;
  bool yes = false;
  std::vector<SaveRequest> saves;
  std::vector<QString> openFilters;
  std::vector<QString> information;
  std::vector<QString> errors;
  std::vector<QString> warnings;
  std::vector<QString> questions; // every Yes/No question asked
  int dialogs = 0;

  bool runDialog(QDialog& d) override
  {
    // Counted before the callback, which therefore sees 1 during the first dialog.
    ++dialogs;
    return dialog(d);
  }
  QString chooseFileToSave(const QString& title, const QString& folder, const QString& name, const QString& filter,
                           const QString& suffix) override
  {
    saves.push_back({title, folder, name, filter, suffix});
    return pop(saveFiles);
  }
  QString chooseFileToOpen(const QString& filter) override
  {
    openFilters.push_back(filter);
    return pop(openFiles);
  }
  void showInformation(const QString& text) override { information.push_back(text); }
  void showError(const QString& text) override { errors.push_back(text); }
  void showWarning(const QString& text) override { warnings.push_back(text); }
  bool askYesNo(const QString& text) override
  {
    questions.push_back(text);
    return yes;
  }
  std::optional<QString> askText(const QString&, const QString&, const QString&) override
  {
    // An empty queue gives nullopt here, where the file choosers give a null QString.
    if (texts.empty()) return std::nullopt;
    return pop(texts);
  }

private:
  static QString pop(std::deque<QString>& q)
  {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
};

} // namespace skivora::test
