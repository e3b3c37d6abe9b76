#pragma once
// The pricking-iron toolbox: the user adds, deletes and orders the pricking-iron groups and edits
// the chosen group's iron (name, blade kind, width, height, slant, pitch) and blade counts, with
// three previews of the holes it makes. The window edits the caller's own group list through
// PrickingIronToolbox; edits of the inputs are pending until "Apply Changes Made" (or OK) takes
// them. Made and freed around each use.
#include "document/Options.h"
#include "stitching/PrickingIronToolbox.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace skivora {
class TMultiLang;
}

namespace skivora::ui {

class TGlobalEdit;
class TNumberBox;

// A paint box the dialog draws into.
class IronPreviewBox final : public QWidget {
public:
  using Painter = std::function<void(QWidget& box, QPainter& painter)>;
  IronPreviewBox(QWidget* parent, Painter paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  Painter m_paint;
};

class TfrmChangeStitchingHoleType final : public QDialog {
  Q_OBJECT
public:
  // The questions and messages of the dialog; each empty one is a platform message box.
  struct Prompts {
    std::function<void(const QString& text)> showError;
    std::function<bool(const QString& text)> confirmDelete; // Yes/Cancel: true deletes
    // Yes/No/Cancel before closing with pending edits: the pressed QMessageBox button.
    std::function<int(const QString& text)> askApplyChanges;
  };

  explicit TfrmChangeStitchingHoleType(QWidget* parent, TGlobalEdit* globalEdit = nullptr, Prompts prompts = {});
  ~TfrmChangeStitchingHoleType() override;

  void setMultiLang(const TMultiLang* table, const std::string& langId);
  // Readies the length boxes for the settings' unit, converting them when the unit changed. The
  // settings are kept (the boxes' hints read them) and must outlive the dialog.
  void setUnitMode(const TSK_Options& options);
  // The list edited in place (the caller's own).
  void setPrickingIronGroups(PrickingIronGroupList& groups);
  // One list item per group, the iron's name.
  void fillList();
  // The chosen group; null when none.
  TPrickingIronGroup* getSelectedGroup() const;
  bool IsUpdated() const { return m_toolbox && m_toolbox->isUpdated(); }
  bool invertChecked() const;
  // Copies the inputs into the iron: lengths in millimetres, the angle in degrees.
  void StoreInputsToIron(TPrickingIron& iron) const;

  QLabel* lblPTB_Title = nullptr;
  QPushButton* btnCreateNewGroup = nullptr;
  QPushButton* btnDeletePrickingIronGroup = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnDown = nullptr;
  QListWidget* lbPrickingIronGroups = nullptr;
  QWidget* pnlProperties = nullptr;
  QLineEdit* edPrickingIronName = nullptr;
  QComboBox* cmbStitchingHoleType = nullptr;
  TNumberBox* nbWidth1 = nullptr;
  TNumberBox* nbHeight1 = nullptr;
  TNumberBox* nbAngle = nullptr;
  TNumberBox* nbPitch1 = nullptr;
  QLineEdit* edNumOfBlades = nullptr;
  IronPreviewBox* pbMag = nullptr;
  QCheckBox* chkShow5mm = nullptr;
  IronPreviewBox* pbHorizontal = nullptr;
  IronPreviewBox* pbVertical = nullptr;
  QCheckBox* chkPTB_Invert = nullptr;
  QPushButton* btnPTB_ApplyChange = nullptr;
  QPushButton* Button1 = nullptr; // OK
  QPushButton* Button2 = nullptr; // Cancel
  QTimer* Timer1 = nullptr;

private:
  void lbPrickingIronGroupsChange();
  void nbWidth1Change(bool countsAsEdit);
  bool nbWidth1KeyDown(TNumberBox& box, QKeyEvent& key);
  void btnCreateNewGroupClick();
  void btnDeletePrickingIronGroupClick();
  void btnUpClick(int delta);
  bool btnPTB_ApplyChangeClick();
  void Button1Click();
  void repaintPreviews();
  PrickingIronInputs inputs() const;
  // A copy of the chosen iron with the inputs stored into it; null when no group is chosen.
  std::unique_ptr<TPrickingIron> previewIron() const;
  void paintHoles(QPainter& painter, const TPrickingIron& iron, const IronPreviewLayout& layout) const;
  void pbMagPaint(QWidget& box, QPainter& painter);
  void pbStripPaint(QWidget& box, QPainter& painter, bool horizontal);
  QString text(const char* key, const char* english) const;
  void showError(const QString& message);

  std::unique_ptr<PrickingIronToolbox> m_toolbox;
  const TMultiLang* FMultiLang = nullptr;
  std::string FLangID = "en";
  const TSK_Options* FOptions = nullptr;
  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  TGlobalEdit* m_globalEdit = nullptr;
  bool m_globalEditAttached = false;
  Prompts m_prompts;
  bool m_loading = false; // the inputs are being filled from a group: no edit
};

} // namespace skivora::ui
