#pragma once
// The SVG and DXF part of the main window: the File menu's "Export as SVG...", "Export as
// DXF..." and "Import SVG..." commands. Export shows the options dialog (made once and kept for
// the run) and a save dialog, and says what it wrote; import asks whether to take the drawing
// apart into shapes and for its width. A file that cannot be written or read is named in a
// message; the program goes on.
#include "document/ui/MainWindowFrame.h"
#include "io/SvgDxfExport.h"
#include "tools/EditContext.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QString;

namespace skivora {
class EditorState;
class LinePalette;
} // namespace skivora

namespace skivora::ui {

class ExchangePrompts;
class TfrmSVGExportOptions;

class SvgDxfController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  // What the commands take from the other parts of the window.
  struct Hooks {
    std::function<EditContext()> editContext;
    std::function<const LinePalette&()> palette;
    std::function<void()> fitView;     // the view fitted to the drawing
    std::function<void()> paintCanvas; // the canvas painted at once
  };

  SvgDxfController(EditorState& state, MainWindowFrame& frame, Hooks hooks);
  ~SvgDxfController() override;

  QAction* actExportAsSVG = nullptr;
  QAction* actExportAsDXF = nullptr;
  QAction* actImportSVG = nullptr;

  TfrmSVGExportOptions& dialog() { return *m_dialog; }
  void setPrompts(std::unique_ptr<ExchangePrompts> prompts);

  void actExportAsSVGExecute(ExportFormat format);
  void actImportSVGExecute();

private:
  QString text(const std::string& key) const;

  EditorState& m_state;
  MainWindowFrame& m_frame;
  Hooks m_hooks;
  std::unique_ptr<ExchangePrompts> m_prompts;
  TfrmSVGExportOptions* m_dialog = nullptr; // a child of the window
};

} // namespace skivora::ui
