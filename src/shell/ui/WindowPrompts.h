#pragma once
// The questions and notices the main window puts to the user. The program shows them as modal
// dialogs; tests hand in their own answers so that nothing blocks.
#include "shell/Lifecycle.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace skivora::ui {

class WindowPrompts {
public:
  virtual ~WindowPrompts() = default;
  // The terms of use; with requireAgreement true means "Agree".
  virtual bool showLicense(QWidget* parent, const std::string& langId, bool requireAgreement) = 0;
  virtual void showReadMe(QWidget* parent, const std::string& langId) = 0;
  // Yes, No or Cancel to "save the changes?".
  virtual SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& text) = 0;
  virtual void showProblem(QWidget* parent, const QString& text) = 0;
  // Yes (true) or No to a question.
  virtual bool askYesNo(QWidget* parent, const QString& text)
  {
    (void)parent;
    (void)text;
    return false;
  }
  // Whether to try a failed write again: Yes (true) is the default answer, and Escape or closing
  // the box answers it too, so that only an explicit No loses what the question names.
  virtual bool askRetry(QWidget* parent, const QString& text) { return askYesNo(parent, text); }
  // Yes (true) or Cancel to a question.
  virtual bool askYesCancel(QWidget* parent, const QString& text)
  {
    (void)parent;
    (void)text;
    return false;
  }
  // A line of text asked for in an input box filled with `text`; nullopt when cancelled.
  virtual std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& text)
  {
    (void)parent;
    (void)caption;
    (void)prompt;
    (void)text;
    return std::nullopt;
  }
  // Shows a prepared dialog modally; true when it was confirmed.
  virtual bool showDialog(QDialog& dialog)
  {
    (void)dialog;
    return false;
  }
  virtual void showInformation(QWidget* parent, const QString& text)
  {
    (void)parent;
    (void)text;
  }
  // The document's open and save dialogs; an empty text when cancelled. The save dialog starts
  // in folder (when given) with the name, adds ".skc" and asks before overwriting.
  virtual QString chooseFileToOpen(QWidget* parent)
  {
    (void)parent;
    return {};
  }
  virtual QString chooseFileToSave(QWidget* parent, const QString& folder, const QString& name)
  {
    (void)parent;
    (void)folder;
    (void)name;
    return {};
  }
};

// Modal dialogs: the documents window and the platform's message boxes.
std::unique_ptr<WindowPrompts> makeModalPrompts();

} // namespace skivora::ui
