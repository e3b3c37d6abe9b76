#pragma once
// The box joint designer: the outer box size, each panel's board thickness, the finger width and
// overhang, the kerf, the bottom offset and the lid, with a live preview of the unfolded net. Every
// change of an input rebuilds the net; a kerf that leaves slots without width is named in red in
// the preview and keeps "Make Pattern" disabled. Made once; it keeps its inputs.
#include "generators/BoxJoint.h"
#include "generators/ui/GeneratorDialogParts.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace skivora::ui {

class TfrmBoxJoint : public QDialog {
  Q_OBJECT
public:
  // The interface text of a key, the design text when the table has none.
  using TextSource = std::function<QString(const QString& key, const QString& designText)>;

  explicit TfrmBoxJoint(QWidget* parent = nullptr, TGlobalEdit* globalEdit = nullptr);
  ~TfrmBoxJoint() override;

  // The preview draws nothing until it has its texts.
  void setTextSource(TextSource texts);
  // Readies the fifteen length boxes for the settings' unit.
  void setUnitMode(const TSK_Options& options);

  // The inputs in millimetres.
  BoxJointInputs readInputs() const;
  // Reads the inputs and rebuilds the net and the preview.
  void build();
  // The groove boxes follow the sliding lid, then the net is rebuilt.
  void btnBJ_MakeBoxJointClick();
  const BoxJointPattern& pattern() const { return m_pattern; }
  const TPathData& CutPath() const { return m_pattern.cut; }
  const TPathData& ScorePath() const { return m_pattern.score; }
  const TPathData& EngravePath() const { return m_pattern.engrave; }
  // How many times the net has been rebuilt.
  int buildCount() const { return m_builds; }
  // The preview's lines of text, as last drawn.
  QString innerSizeText() const;
  QString warningText() const;

  TNumberBox* nbBJ_BoxWidth = nullptr;
  TNumberBox* nbBJ_BoxHeight = nullptr;
  TNumberBox* nbBJ_BoxDepth = nullptr;
  TNumberBox* nbBJ_PinWidth = nullptr;
  TNumberBox* nbBJ_PinOverhang = nullptr;
  TNumberBox* nbBJ_BottomOffset = nullptr;
  std::array<TNumberBox*, kBoxPanelCount> nbBJ_Thickness{};
  QCheckBox* chkBJ_IsSameThickness = nullptr;
  TNumberBox* nbBJ_Kerf = nullptr;
  QRadioButton* rbBJ_ClosedBox = nullptr;
  QRadioButton* rbBJ_OpenBox = nullptr;
  QRadioButton* rbBJ_NoLid = nullptr;
  QRadioButton* rbBJ_WithLid = nullptr;
  QRadioButton* rbBJ_WithSlidingLid = nullptr;
  TNumberBox* nbBJ_GrooveOffset = nullptr;
  TNumberBox* nbBJ_GrooveDepth = nullptr;
  QPushButton* btnBJ_MakePattern = nullptr;
  QPushButton* btnBJ_Cancel = nullptr;
  QWidget* pbBoxJoint = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class BoxJointPreview;
  QGroupBox* buildDimensions();
  QGroupBox* buildThickness();
  QGroupBox* buildLid();
  void numberChanged(TNumberBox& box);
  void sameThicknessChanged();
  void openBoxChanged();
  void paintPreview(QWidget& canvas) const;
  QString text(const char* key, const char* designText) const;

  std::unique_ptr<LengthBoxes> m_lengths;
  TextSource m_texts;
  BoxJointPattern m_pattern;
  int m_updating = 0; // FUpdating: boxes being rewritten by the dialog itself
  int m_builds = 0;
};

} // namespace skivora::ui
