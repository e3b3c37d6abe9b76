/*
 * Carries the import and export commands from the menu action to the closing message. Export
 * passes through a chain of steps, and an empty document, a cancelled dialog or a failed write
 * ends it early; confirmed choices go into the editor's settings first and are then read back into
 * the export options. Import hands the reader an adapter that turns its questions, warnings and
 * progress into calls on the window's prompts. Both commands catch standard exceptions from the
 * file work and show them with the file's name.
 */
#include "io/ui/SvgDxfController.h"

#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/ShapeList.h"
#include "io/SvgImport.h"
#include "io/ui/ExchangePrompts.h"
#include "io/ui/TfrmSVGExportOptions.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <exception>
#include <filesystem>

namespace skivora::ui {
namespace {

// The import's questions through the window's prompts.
class ImportPrompts final : public SvgImportPrompts {
public:
  // Keeps a reference to the prompts, so they must outlive this object.
  ImportPrompts(ExchangePrompts& prompts, std::function<void()> fitView)
      : m_prompts(prompts), m_fitView(std::move(fitView))
  {
  }
  std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                     const std::string& value) override
  {
    // Both conversions use UTF-8, so text outside ASCII survives the way there and back.
    const auto answer = m_prompts.askText(QString::fromStdString(caption), QString::fromStdString(prompt),
                                          QString::fromStdString(value));
    if (!answer) return std::nullopt;
    return answer->toStdString();
  }
  // The progress dialog, if one came, leaves with the import however it ends.
  ~ImportPrompts() override { m_prompts.endProgress(); }
  void warn(const std::string& text) override
  {
    // Ended first, so the progress dialog does not stand beside the warning.
    m_prompts.endProgress();
    // The import goes on after the message; while the user reads it the pointer is no busy one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_prompts.showWarning(QString::fromStdString(text));
    // Override cursors are stacked, so this brings back the one in force before the message.
    QApplication::restoreOverrideCursor();
  }
  void fitView() override
  {
    if (m_fitView) m_fitView();
  }
  bool goOn(size_t done, size_t total) override { return m_prompts.goOn(m_progressLabel, m_cancelText, done, total); }

  // Both texts are filled in after construction and must be set before the import starts, because
  // goOn passes them along at each call.
  QString m_progressLabel;
  QString m_cancelText;

private:
  ExchangePrompts& m_prompts;
  std::function<void()> m_fitView;
};

// Goes through UTF-16 because a narrow string would be read in the system's code page on Windows
// and could garble names outside it.
std::filesystem::path pathOf(const QString& file)
{
  return std::filesystem::path(file.toStdU16String());
}

} // namespace

// State and frame are kept as references and must outlive the controller. The editContext and
// palette hooks are called unchecked, so they must be set; fitView and paintCanvas may be empty.
SvgDxfController::SvgDxfController(EditorState& state, MainWindowFrame& frame, Hooks hooks)
    : m_state(state), m_frame(frame), m_hooks(std::move(hooks)), m_prompts(makeModalExchangePrompts(frame.window()))
{
  m_dialog = new TfrmSVGExportOptions(frame.window());
  m_dialog->setWindowModality(Qt::ApplicationModal);
  // The controls' texts follow the interface language.
  for (QWidget* part : m_dialog->findChildren<QWidget*>()) {
    if (part->objectName().isEmpty()) continue;
    // Labels and buttons both expose a Qt property called "text", so one branch serves them; a
    // group box keeps its caption in its title.
    if (qobject_cast<QLabel*>(part) || qobject_cast<QAbstractButton*>(part))
      frame.setDesignText(part, part->property("text").toString());
    else if (auto* box = qobject_cast<QGroupBox*>(part))
      frame.setDesignText(box, box->title());
  }
  QMenu* file = frame.menu(MainMenu::File);
  actImportSVG = frame.addAction(file, "actImportSVG", "Import SVG...");
  frame.setInsertionPoint(MenuPlace::AfterImport, actImportSVG);
  actExportAsSVG = frame.addAction(file, "actExportAsSVG", "Export as SVG...");
  actExportAsDXF = frame.addAction(file, "actExportAsDXF", "Export as DXF...");
  connect(actImportSVG, &QAction::triggered, this, [this] { actImportSVGExecute(); });
  connect(actExportAsSVG, &QAction::triggered, this, [this] { actExportAsSVGExecute(ExportFormat::Svg); });
  connect(actExportAsDXF, &QAction::triggered, this, [this] { actExportAsSVGExecute(ExportFormat::Dxf); });
}

SvgDxfController::~SvgDxfController() = default;

// The prompts held so far are destroyed here. A running import still refers to them, so swap them
// only between commands.
void SvgDxfController::setPrompts(std::unique_ptr<ExchangePrompts> prompts)
{
  m_prompts = std::move(prompts);
}

QString SvgDxfController::text(const std::string& key) const
{
  return QString::fromStdString(m_state.settings.translate(key));
}

void SvgDxfController::actExportAsSVGExecute(ExportFormat format)
{
  const bool svg = format == ExportFormat::Svg;
  const QString kind = svg ? "SVG" : "DXF";
  const QString extension = svg ? "svg" : "dxf";
  TSK_Options& settings = m_state.settings.FOptions;
  const TShapeList& document = *m_state.document.PathList;

  m_dialog->setFormat(format);
  if (document.isEmpty()) {
    m_prompts->showError(text("NothingToExport"));
    return;
  }
  m_dialog->setWindowTitle(kind + " Export Options");
  m_frame.PrepareDialog(m_dialog);
  m_dialog->loadSettings(settings);
  if (!m_prompts->runDialog(*m_dialog)) return;
  // Stored before the file is chosen, so the confirmed choices are kept even when the save dialog
  // is cancelled.
  m_dialog->storeSettings(settings);

  const std::string& documentFile = m_state.document.FFilename;
  QString folder, name;
  // A document without a file leaves both empty, so no name is proposed. Otherwise only the last
  // extension is dropped: "bag.v2.abc" proposes "bag.v2".
  if (!documentFile.empty()) {
    const QFileInfo info(QString::fromStdString(documentFile));
    folder = info.absolutePath();
    name = info.completeBaseName();
  }
  const QString file =
      m_prompts->chooseFileToSave(kind + " Export", folder, name, kind + " Format (*." + extension + ")", extension);
  if (file.isEmpty()) return;

  SvgDxfExportOptions options;
  options.format = format;
  options.holesAsDots = settings.SVG_as_dots;
  options.includeTemplates = settings.SVG_with_templates;
  options.includeText = settings.SVG_with_text_shapes;
  options.dotRadius = settings.SVGDotRadius;
  options.useDxfR14 = settings.UseDXFR14;
  options.dxfInvertY = settings.DXFExportInvertY;
  options.showDimensionShapes = m_state.paint.FShowDimensionShapes;
  const LinePalette& palette = m_hooks.palette();
  options.stitchingHoleColor = palette[LinePalette::kStitchHoleEntry].GetColor();
  // Comes after the values from the settings, so whatever the dialog sets here wins.
  m_dialog->applyChoices(options);

  ExportCounts counts;
  try {
    counts = ExportSvgOrDxfCounting(document, &palette, pathOf(file), options);
  } catch (const std::exception& e) {
    m_prompts->showError(text("msg_export_failed") + "\n" + file + "\n" + QString::fromStdString(e.what()));
    return;
  }
  // Shapes the format cannot hold are left out; the user hears how many.
  const QString leftOut =
      counts.unwritable > 0
          ? "\n" + text("export_msg_unwritable_left_out").replace("%d", QString::number(counts.unwritable))
          : QString();
  // One written shape is enough for success: 5 written and 2 unwritable give the success message
  // plus the line about 2 left out. With none written it is an error, and that line still explains
  // why if shapes were unwritable.
  if (counts.written > 0) {
    m_hooks.editContext().services.RefreshCanvas();
    // The key is put together from the format, giving "ExportedAsSVG" or "ExportedAsDXF"; both
    // must exist among the translations.
    m_prompts->showInformation(text("ExportedAs" + kind.toStdString()) + "\n" + file + leftOut);
  } else {
    m_prompts->showError(text("NothingToExport") + leftOut);
  }
}

void SvgDxfController::actImportSVGExecute()
{
  // Its questions, progress and messages come and go around the change of the document.
  const AutoSaveHold hold(m_state.document);
  const QString file = m_prompts->chooseFileToOpen("SVG File (*.svg)");
  if (file.isEmpty()) return;
  const EditContext ctx = m_hooks.editContext();
  // Done only once a file is chosen, so cancelling the open dialog leaves the selection alone.
  ctx.DeselectAll();
  // Either answer goes on with the import; it only decides the disassemble flag.
  const bool disassemble = m_prompts->askYesNo(text("ImportSVGAsIs"));
  ImportPrompts prompts(*m_prompts, m_hooks.fitView);
  prompts.m_progressLabel = text("importIntersectionsProgress");
  prompts.m_cancelText = text("commonCancel");
  QtTextOutlineProvider fonts;
  const std::string font = m_state.settings.FSettingsControls.cmbFontNames.selectedName().value_or("Arial");
  try {
    // Any result but Imported skips the immediate paint. The paint is inside the try too, so an
    // exception from it is also reported as a failed import.
    if (ImportSVGFile(ctx, pathOf(file), disassemble, prompts, fonts, font) == SvgImportResult::Imported &&
        m_hooks.paintCanvas) {
      // The first frame of a large import takes its time too: the import ends when it is shown.
      BusyCursor busy(ctx.services);
      m_hooks.paintCanvas();
    }
  } catch (const std::exception& e) {
    m_prompts->showError(text("msg_import_failed") + "\n" + file + "\n" + QString::fromStdString(e.what()));
  }
}

} // namespace skivora::ui
