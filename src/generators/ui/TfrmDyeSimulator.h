#pragma once
// The leather dye colour simulator ("革染料カラーシミュレータ", 880 × 560). Its first tab mixes a
// recipe of one dye product line and shows the predicted colour on natural leather: a swatch, hex
// and rgb texts, and a picture of natural leather tinted to that colour. Its second tab takes a
// target colour and shows the best recipes of two, three and four dyes, each of which can be
// copied into the first tab. The texts are Japanese and fixed.
//
// The dialog is made once and kept, so everything stays as the user left it between showings.
// Typing in an amount or the dilution repaints the preview, and changing the target or its
// options reruns the search, only after 120 ms without further changes.
#include "generators/DyeMixer.h"
#include "generators/DyeRecipeEditor.h"
#include "generators/ui/LeatherPreview.h"

#include <QDialog>
#include <QImage>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace skivora::ui {

class ColorBoxButton;
class ColorSwatch;
class HsvColorPanel;
class TNumberBox;

class TfrmDyeSimulator : public QDialog {
  Q_OBJECT
public:
  static constexpr int kClientWidth = 880;
  static constexpr int kClientHeight = 560;
  static constexpr int kTimerMs = 120;
  static constexpr int kPreviewWidth = 360;
  static constexpr int kPreviewHeight = 240;
  // The smallest preview picture drawn.
  static constexpr int kMinPreviewSide = 16;

  explicit TfrmDyeSimulator(QWidget* parent = nullptr);
  ~TfrmDyeSimulator() override;

  const DyeRecipeEditor& recipe() const { return m_recipe; }
  const TInverseResults& inverseResults() const { return m_invResults; }
  const LeatherPreview& leather() const { return m_leather; }
  // The tinted picture last shown in the preview.
  const QImage& previewImage() const { return m_preview; }
  // The colour the search aims at.
  TDyeRGB inverseTarget() const;

private:
  void buildTopBar();
  void buildSimulationTab(QWidget* page);
  void buildInverseTab(QWidget* page);

  void refreshAll();
  void rebuildRecipeRows();
  void updateDilutionText();
  void updatePreview();
  void updateRecipeButtons();
  void restartPreviewTimer();
  void showDilution();
  // Runs after the event that asked for it has returned: the row that raised it is rebuilt.
  void queueRefreshAll();

  void systemChanged(int index);
  void unitToggled(bool ml);
  void addDye();
  void resetRecipe();
  void dilutionChanged();
  void pigmentChanged(int row, int index);
  void weightChanged(int row, TNumberBox& box);
  void deleteRow(int row);

  void showInverseTarget();
  void restartInverseTimer();
  void inverseColorChanged();
  void inverseHexChanged();
  void runInverseSearch();
  void buildInverseCard(int k, QFrame* card, bool best);
  void applyInverseResult(int k);

  DyeRecipeEditor m_recipe;
  std::vector<TDyeSystemInfo> m_dyeSystems;
  bool m_suppressWeightEvent = false;
  bool m_suppressDilutionEvent = false;
  bool m_suppressInvColorSync = false;
  // Selects a number box's text when it is entered.
  QObject* m_enterFilter = nullptr;

  LeatherPreview m_leather;
  QImage m_preview;

  TInverseResults m_invResults{};

  QComboBox* m_cmbDyeName = nullptr;
  QTabWidget* m_tabs = nullptr;
  QWidget* m_tabSim = nullptr;
  QButtonGroup* m_unitGroup = nullptr;
  QPushButton* m_btnUnitPct = nullptr;
  QPushButton* m_btnUnitML = nullptr;
  QWidget* m_layRows = nullptr;
  std::vector<QWidget*> m_rowControls;
  std::vector<TNumberBox*> m_rowNumberBoxes;
  QPushButton* m_btnAddDye = nullptr;
  QPushButton* m_btnResetRecipe = nullptr;
  TNumberBox* m_numDilution = nullptr;
  QLabel* m_lblDiluentInfo = nullptr;
  QLabel* m_imgPreview = nullptr;
  ColorSwatch* m_shpSwatch = nullptr;
  QLabel* m_lblHex = nullptr;
  QLabel* m_lblRGB = nullptr;
  QTimer* m_previewTimer = nullptr;

  HsvColorPanel* m_colorPanelInv = nullptr;
  ColorBoxButton* m_cbColorInv = nullptr;
  QLineEdit* m_edtInvHex = nullptr;
  QLabel* m_lblInvRGB = nullptr;
  QCheckBox* m_chkInvAllowDilution = nullptr;
  std::vector<QFrame*> m_invCards;
  std::vector<QWidget*> m_invCardControls;
  QTimer* m_invTimer = nullptr;
};

} // namespace skivora::ui
