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

// The menus parts share. The main menus and the pop-ups are the frame's own (a pop-up is made on
// first use); a submenu is made by one part and registered for the others.
enum class MainMenu {
  File,
  Edit,
  View,
  Tools,
  Language,
  Help,
  SelectionPopup,    // "pmForSelectedItems": a right click on the selection
  BezierHandlePopup, // "pmForBezierControlPoints": a right click on a Bézier handle
  LinePalettePopup,  // "pmLinePalette": a right click on a palette entry
  Order,             // "actOrder": the Edit menu's stacking order submenu (null until registered)
};

// Places in the main menus where a later part puts its items, set by the part that owns the
// neighbouring items.
enum class MenuPlace {
  AfterImport, // the File menu, after the import commands
};

// Containers of the layout that the parts fill; each has a layout the part adds its widgets to.
enum class WindowRegion {
  ToolBar,      // the left tool bar (a vertical box in a scroll area)
  Canvas,       // where the rulers and the canvas go (a grid; hint panels float over it)
  BelowCanvas,  // under the canvas (a vertical box)
  RightButtons, // command buttons at the top or the bottom of the right column (a vertical box)
  Palette,      // the line-type palette's frame (a vertical box)
  LayerList,    // the layer list (a QListWidget the edit part fills)
};

class MainWindowFrame {
public:
  virtual ~MainWindowFrame() = default;

  // The window: parent of the parts' widgets, actions and dialogs.
  virtual QWidget* window() = 0;
  virtual QMenu* menu(MainMenu which) = 0;
  // A submenu one part made for the others to fill.
  virtual void registerMenu(MainMenu which, QMenu* menu) = 0;
  // The action registered under the id (its object name): every action addAction made. Null when
  // no part has made it.
  virtual QAction* action(const QString& id) const = 0;
  // The action a later part's items follow; null: they go to the end of the menu.
  virtual void setInsertionPoint(MenuPlace place, QAction* after) = 0;
  virtual QAction* insertionPoint(MenuPlace place) const = 0;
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
  // The name of the right tab control's page in view; empty while the control is hidden.
  virtual QString visibleRightTab() const = 0;
  virtual MainNumberBoxes& numberBoxes() = 0;

  // The interface text of a key; the design text while the table has no real phrase for it.
  virtual QString windowText(const QString& key, const QString& designText) const = 0;
  // Remembers the English design text of a named object and shows its translation now and
  // after every language change.
  virtual void setDesignText(QObject* object, const QString& designText) = 0;
  // An action named `name` with its design text, appended to the menu when one is given, and
  // registered under its name.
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
  // Start-up calls this once the settings file is read: the part's controls were made with the
  // defaults and now show what the file stores.
  virtual void showSettings() {}
};

} // namespace skivora::ui
