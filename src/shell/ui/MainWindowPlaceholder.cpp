// Keeps the Qt library non-empty until the main window lands.
namespace skivora::ui {
int uiLibraryAnchor() { return 0; }
} // namespace skivora::ui
