#pragma once
// The questions and notices the main window puts to the user. The program shows them as modal
// dialogs; tests hand in their own answers so that nothing blocks.
#include "shell/Lifecycle.h"

#include <QString>
#include <memory>
#include <string>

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
