#pragma once
// The STL export dialog: the selected outlines become a 3-D printable model, either pattern
// pieces of a given thickness with bevelled edges, stitching holes and engraved text
// ("3D Pattern"), or a block with a pocket that the cut piece is laid into ("Positioning Jig").
// The live preview on the right shows exactly the triangles that a save writes; every change
// of an option rebuilds it, also while a number is being typed. Rebuilds run off the window's
// thread (a newer change gives up the running one), the preview shows that it is busy, and a
// save first waits for the model of the options as they stand. The options are read from
// "STLExport.ini" each time the dialog is shown and written back each time it closes.
//
// The dialog works on copies of the shapes it is given (StlExportSession): exporting never
// changes the document.
#include "document/UnitLengthFormat.h"
#include "io/StlExportSession.h"
#include "io/StlExportSettings.h"
#include "io/StlRebuildWorker.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class TSK_Path;

namespace skivora {
class TMultiLang;
}

namespace skivora::ui {

class StlPreviewView;
class TNumberBox;

class TfrmSTLExportOptions : public QDialog {
  Q_OBJECT
public:
  // Asks for the file to save to: the suggested name and the filter ("STL files (*.stl)").
  using FileChooser =
      std::function<std::optional<std::filesystem::path>(const QString& suggestedName, const QString& filter)>;
  // Shows a message with one OK button; error for failures.
  using MessageHook = std::function<void(const QString& text, bool error)>;

  explicit TfrmSTLExportOptions(QWidget* parent = nullptr);
  ~TfrmSTLExportOptions() override;

  // The translation table and language; the open-shape warning takes its text from it.
  void setMultiLang(const TMultiLang* table, const std::string& langId);
  // The shapes to export (copied at once), the document's group ids and the display unit.
  void SetupForExport(const std::vector<const TSK_Path*>& selection, std::vector<int32_t> groupIds, TUnitMode unit);
  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  void setMessageHook(MessageHook hook) { m_showMessage = std::move(hook); }

  // The options as the controls show them, and the controls set from options.
  TSTLExportOptions options() const;
  void setOptions(const TSTLExportOptions& options);
  TSTLEdgeMode GetTopEdgeMode() const;
  TSTLEdgeMode GetBottomEdgeMode() const;

  StlExportSession* session() { return m_session.get(); }
  // Waits for the rebuild under way, if any, and shows its model.
  void waitForPreview();
  // A rebuild is under way.
  bool previewBusy() const;
  StlPreviewView* preview() { return m_preview; }
  QString statusText() const;
  // The colour of the colour box; changing it applies the material.
  uint32_t color() const { return m_color; }
  void setColor(uint32_t color);

  // Event handlers.
  void OptionChange();
  void JigOptionChange(QObject* sender);
  void rbStitchRoundChange();
  void MaterialPresetChange();
  void ColorPanel1Click();
  void btnOKClick();

  // The controls, by their names.
  QGroupBox *gbThickness, *gbEdge, *gbStitch, *gbStitchSizes, *gbTextEngrave, *gbMaterialColor;
  TNumberBox *nbThickness, *nbEdgeTopSize, *nbEdgeBottomSize, *nbFilletSteps, *nbStitchDiameter;
  TNumberBox *nbDiamondL, *nbDiamondW, *nbEuropeanL, *nbEuropeanW, *nbFlatL, *nbFlatW, *nbEngraveDepth;
  QComboBox *cmbEdgeTopMode, *cmbEdgeBottomMode, *cmbMaterial;
  QRadioButton *rbStitchRound, *rbStitchOriginal, *rbEngraveNone, *rbEngraveTop, *rbEngraveBottom;
  QCheckBox* chkMultiColor;
  QFrame* ColorPanel1;
  QPushButton* cbColor;
  QLabel *lblStatus, *lblViewHint;
  QPushButton *btnOK, *btnCancel;
  // Built in code by BuildJigControls.
  QGroupBox *FTplToggleGroup, *gbTplOuter, *gbTplPocket, *gbTplFinger;
  QRadioButton *rbModePattern, *rbModeJig, *rbTplOuterRectMargin, *rbTplOuterRectExplicit, *rbTplOuterPattern;
  TNumberBox *nbTplOuterMargin, *nbTplOuterW, *nbTplOuterH, *nbTplTotalHeight, *nbTplPocketGap, *nbTplPocketDepth;
  TNumberBox* nbTplFingerDiameter;
  QCheckBox *chkTplKeepNested, *chkTplFingerCentroid;
  QLabel *lblTplOuterMargin, *lblTplOuterW, *lblTplOuterH, *lblTplOuterWarn, *lblTplTotalHeight, *lblTplPocketGap,
      *lblTplPocketDepth, *lblTplFingerDiameter;

protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing ends here: the settings are saved.
  void done(int result) override;

private:
  void buildPatternControls();
  void BuildJigControls();
  void ApplyTranslations();
  QString Tr(const char* key) const;
  // A message's text: never empty, where an imported table lacks the key.
  QString messageText(const char* key) const;
  void LoadSettings();
  // The pattern length boxes with their ranges in millimetres.
  std::vector<std::pair<TNumberBox*, const TSTLBoxRange&>> patternLengthBoxes() const;
  // Each pattern length box with the decimals its value needs.
  void ShowPatternDecimals();
  void SaveSettings();
  void UpdateStitchSizesEnabled();
  void UpdateModeVisibility();
  void RebuildPreview();
  // Shows the model of the newest rebuild once it is built.
  void showBuiltModel();
  void SavePatternSTL();
  void SaveJigSTL();
  // Shows why the save failed, if it did; true then.
  bool reportedSaveFailure(const TSTLSaveResult& saved);
  void ApplyMaterial();
  void updateStatus();
  void showMessage(const QString& text, bool error);
  std::optional<std::filesystem::path> chooseFile(const QString& suggestedName, const QString& filter);
  TNumberBox* SetupNumberBox(TNumberBox* box, const TSTLBoxRange& range, bool jig);

  QVBoxLayout* m_groups = nullptr; // the scroll box's column
  StlPreviewView* m_preview = nullptr;
  std::unique_ptr<StlExportSession> m_session;
  std::unique_ptr<StlRebuildWorker> m_worker;
  std::vector<const TSK_Path*> m_selection;
  std::vector<int32_t> m_groupIds;
  TUnitMode m_unit = TUnitMode::umMM;
  const TMultiLang* m_multiLang = nullptr;
  std::string m_langId = "en";
  uint32_t m_color = kSTLDefaultColor;
  bool m_inUpdate = false;
  bool m_loading = false;
  bool m_initialFrameDone = false;
  QString m_status;
  QFileDialog* m_saveDialog = nullptr;
  FileChooser m_chooseFile;
  MessageHook m_showMessage;
};

} // namespace skivora::ui
