#pragma once
// The main window's share of number-box handling: which of its boxes show lengths (and so follow
// the display unit and open the shared overlay editor), the one-shot set-up after the window is
// first shown, the conversion when the user changes the unit, and the handlers of the side
// panels' number boxes (select on click, arithmetic on Enter, ticking the matching check box,
// live previews).
//
// The window owns one registry, hands it its boxes by name and what the handlers must reach in
// the window as callbacks, and calls wireHandlers() once after building its controls.
#include "document/UnitLengthFormat.h"
#include "document/ui/MainNumberBoxes.h"
#include "translations/PhraseFormat.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QKeyEvent;

namespace skivora::ui {

class TGlobalEdit;

// What the handlers reach in the window. Any may be left empty; it is then skipped.
struct MainNumberBoxActions {
  std::function<TLengthFormatSettings()> lengthFormat; // the settings' record (millimetres when empty)
  std::function<bool()> isTangentCircleMode;
  std::function<void()> setupTangentScene;
  std::function<void(double lengthMm)> applyLineLength;
  std::function<void(double xMm, double yMm)> applyEllipseSize;
  std::function<void()> refreshCanvas;
  std::function<void()> mandalaPanelChanged; // the section count or rotation changed
  std::function<void(bool withUndoSnapshot)> applyBackdropEdits;
  std::function<void()> fitLeftPanelScrollWidth;
  // After a conversion: boxes that show a chosen shape's own lengths take them again, exactly.
  std::function<void()> showShapesInBoxes;
  // A failed evaluation on Enter; a message box over the box's window when empty.
  std::function<void(TNumberBox& box, const QString& message)> reportError;
  // A message of the translation table with its values, for the status line.
  std::function<void(const std::string& key, const std::vector<PhraseArg>& args)> showStatusMessage;
};

// The status-line message that tells that a typed value lay past a box's limit: its key, its
// English text, and its values (the typed value, the box's limits and the value it holds, in the
// box's own unit and decimals).
inline constexpr const char* kTypedValueCutKey = "typedValueCut";
inline constexpr const char* kTypedValueCutText =
    "The typed value %s is outside the range of the box (%s to %s): %s is used.";
std::vector<PhraseArg> typedValueCutArgs(const TNumberBox& box, double typed);

class NumberBoxRegistry {
public:
  NumberBoxRegistry(const MainNumberBoxes& boxes, MainNumberBoxActions actions, TGlobalEdit& globalEdit);
  ~NumberBoxRegistry();
  NumberBoxRegistry(const NumberBoxRegistry&) = delete;
  NumberBoxRegistry& operator=(const NumberBoxRegistry&) = delete;

  // Sets the click, key, mouse-enter and change handlers of the boxes, and has every box tell in
  // the status line where a typed value is cut to its limit. Call once, after the
  // window's controls exist; handlers of these boxes not listed here stay the window's own.
  void wireHandlers();

  // Appends the 17 length boxes to FNBList (in their fixed order), shows their hints, gives
  // them the length-hint mouse-enter handler and keeps the input-method editor off them.
  void RegisterNumberBoxes();

  // The one-shot step after the window is first shown (run it from the first idle moment):
  // registers the length boxes, attaches the overlay editor, converts them when the settings
  // show inches, sets the dimension-label decimals (unless the settings file gave them) and fits
  // the left panel. Returns false when it has run before.
  bool ApplyUnitModeOnce(bool keepDimensionPrecision = false);

  // After the settings' unit changed (settings already switched, texts re-labelled): converts
  // FNBList into the new unit, sets the dimension-label decimals, lets pending events run and
  // repaints.
  void UnitModeChanged(const TLengthFormatSettings& settings);

  // Converts FNBList with the conversion depth raised; the boxes of a chosen shape then show
  // its own lengths again.
  void ConvertNumberBoxes(const TLengthFormatSettings& settings);

  // Above 0 while boxes are being converted; change handlers ignore such changes.
  int NumberBoxConversionDepth() const { return m_conversionDepth; }
  const QList<TNumberBox*>& FNBList() const { return m_nbList; }
  bool FDoneOnce() const { return m_doneOnce; }

  // The handlers, by the names the window's events use.
  static void nbMarkingDistance1Click(TNumberBox& box);
  static void nbFixedPitchLenEnter(TNumberBox& box);
  static void nbFontSizeClick(TNumberBox& box);
  static void nbTextRotationClick(TNumberBox& box);
  bool nbLineLength1KeyDown(TNumberBox& box, QKeyEvent& key);
  // Enter's step: the box's text evaluated, then the typed line length or ellipse size applied to
  // the selection (nbLineLength1, nbEllipseXlen1, nbEllipseYlen1). False when the text did not
  // evaluate (reported; nothing applied).
  bool nbLineLength1Enter(TNumberBox& box);
  void nbLineLength1MouseEnter(TNumberBox& box);
  void nbLineLength1ChangeTracking(TNumberBox& box);
  void nbEllipseXlen1ChangeTracking(TNumberBox& box);
  void nbEllipseYlen1ChangeTracking(TNumberBox& box);
  void nbRectWidth1ChangeTracking(TNumberBox& box);
  void nbRectHeight1ChangeTracking(TNumberBox& box);
  void nbLi(TNumberBox& box);
  void nbNumOfStitchingHolesChange(TNumberBox& box);
  static void nbRChangeTracking(TNumberBox& box);
  void nbMandala_NumSectionsChange(TNumberBox& box);
  void nbMandala_RotationChange(TNumberBox& box);
  void nbBackdropX1Change(TNumberBox& box);
  void nbBackdropX1ChangeTracking(TNumberBox& box);

  // Decimals of dimension labels for a unit.
  static int dimensionPrecisionFor(TUnitMode unit) { return unit == TUnitMode::umIN ? 4 : 2; }

private:
  std::function<void(TNumberBox&)> guarded(void (NumberBoxRegistry::*handler)(TNumberBox&));
  TLengthFormatSettings lengthFormat() const;
  bool isInch() const { return lengthFormat().UnitMode == TUnitMode::umIN; }
  void tick(QAbstractButton* button) const;
  void setDimensionPrecision(TUnitMode unit);

  MainNumberBoxes m_boxes;
  MainNumberBoxActions m_actions;
  QPointer<TGlobalEdit> m_globalEdit;
  QList<TNumberBox*> m_nbList;
  bool m_doneOnce = false;
  int m_conversionDepth = 0;
  std::shared_ptr<char> m_alive; // handlers hold it weakly
  QMetaObject::Connection m_enterApplied;
};

} // namespace skivora::ui
