#pragma once
// The main window as its parts see it. Each subsystem fills the window through a part of its own,
// a controller in its ui folder: the part builds its widgets and actions and registers them here,
// in the menus, the option tabs and the regions of the layout. The window makes its parts in
// the order of the layers (a part may use the parts below it), keeps them, and frees them in the
// opposite order. Every text given as a design text follows the interface language.
#include <QString>
#include <string>

class QAction;
class QMenu;
class QObject;
class QStatusBar;
class QWidget;

namespace skivora::ui {

struct MainNumberBoxes;

// The property that holds a named object's English design text; PrepareDialog shows its
// translation.
inline constexpr const char* kDesignTextProperty = "skivoraDesignText";
// The property that names the phrase of an object whose own name has none, so that a caption
// shared by several controls ("Cancel", "Angle:") is translated once; the object keeps its name.
inline constexpr const char* kPhraseKeyProperty = "skivoraPhraseKey";

enum class MainMenu { File, Edit, View, Tools, Language, Help };

// Containers of the layout that the parts fill; each has a layout the part adds its widgets to.
enum class WindowRegion {
  ToolBar,      // the left tool bar (a vertical box in a scroll area)
  Canvas,       // where the rulers and the canvas go (a grid; hint panels float over it)
  BelowCanvas,  // under the canvas (a vertical box)
  RightButtons, // command buttons at the top or the bottom of the right column (a vertical box)
  Palette,      // the line-type palette's frame (a vertical box)
};

class MainWindowFrame {
public:
  virtual ~MainWindowFrame() = default;

  // The window: parent of the parts' widgets, actions and dialogs.
  virtual QWidget* window() = 0;
  virtual QMenu* menu(MainMenu which) = 0;
  virtual QWidget* region(WindowRegion which) = 0;
  virtual QStatusBar* statusBar() = 0;
  // A page of the top option tabs, shown by the tool switch by its name.
  virtual QWidget* addTopTab(const char* name, const QString& designText) = 0;
  // A button on the Home page of the option tabs.
  virtual void addHomeButton(QWidget* button) = 0;
  // Shows a page of the top option tabs by its name ("tabTop_Home", "tabTop_Line", ...).
  virtual void showTopTab(const QString& name) = 0;
  // A page of the right tab control (the tools' side panels), shown by the tool switch by its name.
  virtual QWidget* addRightTab(const char* name, const QString& designText) = 0;
  // Shows or hides the right tab control; a page name given shows that page.
  virtual void showRightTab(bool visible, const QString& page) = 0;
  virtual MainNumberBoxes& numberBoxes() = 0;

  // The interface text of a key; the design text while the table has no real phrase for it.
  virtual QString windowText(const QString& key, const QString& designText) const = 0;
  // Remembers the English design text of a named object and shows its translation now and
  // after every language change.
  virtual void setDesignText(QObject* object, const QString& designText) = 0;
  // An action named `name` with its design text, appended to the menu when one is given.
  virtual QAction* addAction(QMenu* menu, const QString& name, const QString& designText) = 0;
  // The menu shows `key` beside the action: the key of the window's key handler that runs the
  // same command (an action's own shortcut shows by itself).
  virtual void setKeyText(QAction* action, const QString& key) = 0;
  // Translates a dialog by the names of its parts.
  virtual void PrepareDialog(QWidget* form) = 0;
  // Opens one of the program's help pages by its name, in the interface language.
  virtual void OpenHelpPage(const std::string& name) { (void)name; }
};

// One subsystem's part of the main window.
class WindowPart {
public:
  virtual ~WindowPart() = default;
};

} // namespace skivora::ui
