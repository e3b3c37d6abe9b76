/*
 * Connects the side panels' number boxes to their handlers and keeps the length boxes in step with
 * the display unit. wireHandlers() installs callbacks that lead back into the registry;
 * ApplyUnitModeOnce() later fills m_nbList, from which both the unit conversion and the overlay
 * editor's Enter step work. Enter ends in nbLineLength1Enter(), which evaluates the text and hands
 * sizes in millimetres to the window through m_actions. The conversion and the change handlers
 * share m_conversionDepth, so that a converted value is not taken for a user's edit.
 */
#include "shell/ui/NumberBoxRegistry.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "platform/NumberText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace skivora::ui {
namespace {

using Handler = TNumberBox::Handler;

// A box may be absent (null); this helper and the two below then do nothing, so wireHandlers() can
// pass its boxes on unchecked.
void setClick(TNumberBox* box, Handler h)
{
  if (box) box->setOnClick(std::move(h));
}

void setTracking(TNumberBox* box, Handler h)
{
  if (box) box->setOnChangeTracking(std::move(h));
}

void setChange(TNumberBox* box, Handler h)
{
  if (box) box->setOnChange(std::move(h));
}

bool isEnter(const QKeyEvent& key)
{
  // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both must count.
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Every number box of the main window, null where absent.
std::vector<TNumberBox*> allBoxes(const MainNumberBoxes& b)
{
  return {b.nbArc_HalfMoonRatio,
          b.nbBackdropAngle,
          b.nbBackdropDpi,
          b.nbBackdropX1,
          b.nbBackdropY1,
          b.nbCenterLineLength1,
          b.nbCornerAngle,
          b.nbDMS_FontSize,
          b.nbDMS_Precision,
          b.nbDim_Gap1,
          b.nbEllipseXlen1,
          b.nbEllipseYlen1,
          b.nbFixedPitchLen1,
          b.nbFontSize,
          b.nbLineAngle,
          b.nbLineLength1,
          b.nbMandala_NumSections,
          b.nbMandala_Rotation,
          b.nbMandala_circle_factor,
          b.nbMarkLen1,
          b.nbMarkingDistance1,
          b.nbNotchAngle,
          b.nbNotchDepth1,
          b.nbNumDividingCenter,
          b.nbNumOfStitchingHoles,
          b.nbOffsetDist1,
          b.nbR,
          b.nbRectHeight1,
          b.nbRectWidth1,
          b.nbRforArc1,
          b.nbTextRadius1,
          b.nbTextRotation,
          b.nbTextTracking};
}

} // namespace

NumberBoxRegistry::NumberBoxRegistry(const MainNumberBoxes& boxes, MainNumberBoxActions actions,
                                     TGlobalEdit& globalEdit)
    : m_boxes(boxes), m_actions(std::move(actions)), m_globalEdit(&globalEdit), m_alive(std::make_shared<char>())
{
}

NumberBoxRegistry::~NumberBoxRegistry()
{
  // The connection's context object is the overlay editor, not the registry, so Qt would not end
  // it when the registry goes, and its lambda would be left with a dangling this. If
  // wireHandlers() never ran, the connection is empty and this does nothing.
  QObject::disconnect(m_enterApplied);
}

TNumberBox::Handler NumberBoxRegistry::guarded(void (NumberBoxRegistry::*handler)(TNumberBox&))
{
  // The boxes outlive the registry while the window is torn down (a focused box still commits
  // its text then), so a handler checks that the registry is still there.
  return [this, handler, alive = std::weak_ptr<char>(m_alive)](TNumberBox& box) {
    // The token is held weakly: a shared copy in the lambda would keep it alive, and the check
    // could never fail.
    if (!alive.expired()) (this->*handler)(box);
  };
}

TLengthFormatSettings NumberBoxRegistry::lengthFormat() const
{
  return m_actions.lengthFormat ? m_actions.lengthFormat() : makeLengthFormatSettings(TUnitMode::umMM);
}

void NumberBoxRegistry::tick(QAbstractButton* button) const
{
  // Qt emits toggled only when the state changes, so ticking a button that is already ticked sets
  // off nothing further.
  if (button) button->setChecked(true);
}

void NumberBoxRegistry::wireHandlers()
{
  const MainNumberBoxes& b = m_boxes;
  // The click handlers are static and touch only the box they are given, so they are set without
  // guarded(). nbCornerAngle, nbDMS_FontSize, nbDMS_Precision and nbDim_Gap1 get no click handler
  // here.
  for (TNumberBox* box : {b.nbArc_HalfMoonRatio,
                          b.nbBackdropAngle,
                          b.nbBackdropDpi,
                          b.nbBackdropX1,
                          b.nbBackdropY1,
                          b.nbCenterLineLength1,
                          b.nbEllipseXlen1,
                          b.nbEllipseYlen1,
                          b.nbLineAngle,
                          b.nbLineLength1,
                          b.nbMandala_NumSections,
                          b.nbMandala_Rotation,
                          b.nbMandala_circle_factor,
                          b.nbMarkLen1,
                          b.nbMarkingDistance1,
                          b.nbNotchAngle,
                          b.nbNotchDepth1,
                          b.nbNumDividingCenter,
                          b.nbOffsetDist1,
                          b.nbR,
                          b.nbRectHeight1,
                          b.nbRectWidth1,
                          b.nbRforArc1})
    setClick(box, &NumberBoxRegistry::nbMarkingDistance1Click);
  setClick(b.nbFixedPitchLen1, &NumberBoxRegistry::nbFixedPitchLenEnter);
  setClick(b.nbNumOfStitchingHoles, &NumberBoxRegistry::nbFixedPitchLenEnter);
  setClick(b.nbFontSize, &NumberBoxRegistry::nbFontSizeClick);
  for (TNumberBox* box : {b.nbTextRotation, b.nbTextTracking, b.nbTextRadius1})
    setClick(box, &NumberBoxRegistry::nbTextRotationClick);

  for (TNumberBox* box : allBoxes(b)) {
    if (!box) continue;
    // True tells the box that the key is used up. Once the registry is gone the result is false,
    // and the box handles the key itself.
    box->setOnKeyDown([this, alive = std::weak_ptr<char>(m_alive)](TNumberBox& sender, QKeyEvent& key) {
      return !alive.expired() && nbLineLength1KeyDown(sender, key);
    });
    // Enter belongs to the box: the window's Enter command is for the canvas.
    box->setKeepsEnter(true);
  }
  // Enter in the overlay editor over a length box ends there; the box's own Enter step follows.
  if (m_globalEdit && !m_enterApplied)
    m_enterApplied =
        QObject::connect(m_globalEdit.data(), &TGlobalEdit::enterApplied, m_globalEdit.data(), [this](TNumberBox* box) {
          // m_nbList is looked up when the signal comes, not when it is connected, so boxes
          // registered later by RegisterNumberBoxes() count too. Until then the list is empty and
          // Enter in the overlay does nothing here.
          if (box && m_nbList.contains(box)) nbLineLength1Enter(*box);
        });

  if (b.nbLineLength1) b.nbLineLength1->setOnMouseEnter(guarded(&NumberBoxRegistry::nbLineLength1MouseEnter));
  setTracking(b.nbLineLength1, guarded(&NumberBoxRegistry::nbLineLength1ChangeTracking));
  setTracking(b.nbEllipseXlen1, guarded(&NumberBoxRegistry::nbEllipseXlen1ChangeTracking));
  setTracking(b.nbEllipseYlen1, guarded(&NumberBoxRegistry::nbEllipseYlen1ChangeTracking));
  setTracking(b.nbRectWidth1, guarded(&NumberBoxRegistry::nbRectWidth1ChangeTracking));
  setTracking(b.nbRectHeight1, guarded(&NumberBoxRegistry::nbRectHeight1ChangeTracking));
  setTracking(b.nbLineAngle, guarded(&NumberBoxRegistry::nbLi));
  // This one hangs on the change event, not on change tracking as the boxes above do.
  setChange(b.nbNumOfStitchingHoles, guarded(&NumberBoxRegistry::nbNumOfStitchingHolesChange));
  for (TNumberBox* box : {b.nbR, b.nbOffsetDist1, b.nbMarkingDistance1, b.nbMarkLen1})
    setTracking(box, &NumberBoxRegistry::nbRChangeTracking);
  // Both events lead to the same handler, so the mandala follows the typing as well as the final
  // value.
  setChange(b.nbMandala_NumSections, guarded(&NumberBoxRegistry::nbMandala_NumSectionsChange));
  setTracking(b.nbMandala_NumSections, guarded(&NumberBoxRegistry::nbMandala_NumSectionsChange));
  setChange(b.nbMandala_Rotation, guarded(&NumberBoxRegistry::nbMandala_RotationChange));
  setTracking(b.nbMandala_Rotation, guarded(&NumberBoxRegistry::nbMandala_RotationChange));
  for (TNumberBox* box : {b.nbBackdropX1, b.nbBackdropY1, b.nbBackdropAngle, b.nbBackdropDpi}) {
    // The two events differ in the undo step: a change applies the edits with a snapshot, tracking
    // applies them without one.
    setChange(box, guarded(&NumberBoxRegistry::nbBackdropX1Change));
    setTracking(box, guarded(&NumberBoxRegistry::nbBackdropX1ChangeTracking));
  }

  // A box keeps its limits, but a typed value it cuts is told: a size that silently became
  // another one would be drawn without the user knowing.
  for (TNumberBox* box : allBoxes(b)) {
    if (!box) continue;
    // guarded() fits only handlers that take the box alone; this one also takes the typed value,
    // so it makes the same check itself.
    box->setOnTypedValueCut([this, alive = std::weak_ptr<char>(m_alive)](TNumberBox& sender, double typed) {
      if (!alive.expired() && m_actions.showStatusMessage)
        m_actions.showStatusMessage(kTypedValueCutKey, typedValueCutArgs(sender, typed));
    });
  }
}

// The order must match the four placeholders of kTypedValueCutText: typed value, lower limit,
// upper limit, value now held. Only the typed value is formatted without the box's decimals.
std::vector<PhraseArg> typedValueCutArgs(const TNumberBox& box, double typed)
{
  const int decimals = box.DecimalDigits();
  return {formatShortNumber(typed), formatFixed(box.Min(), decimals), formatFixed(box.Max(), decimals),
          formatFixed(box.Value(), decimals)};
}

// To be run once: it appends without looking for boxes already listed, so a second run would enter
// each of them twice. ApplyUnitModeOnce() sees to that with m_doneOnce.
void NumberBoxRegistry::RegisterNumberBoxes()
{
  const MainNumberBoxes& b = m_boxes;
  for (TNumberBox* box :
       {b.nbOffsetDist1, b.nbLineLength1, b.nbEllipseXlen1, b.nbEllipseYlen1, b.nbBackdropX1, b.nbBackdropY1,
        b.nbCenterLineLength1, b.nbRectWidth1, b.nbRectHeight1, b.nbMarkingDistance1, b.nbFixedPitchLen1, b.nbMarkLen1,
        b.nbDim_Gap1, b.nbTextRadius1, b.nbNotchDepth1, b.nbRforArc1, b.nbR}) {
    // Absent boxes are left out, so m_nbList holds no null pointer but may be shorter than this
    // list.
    if (!box) continue;
    m_nbList.append(box);
    box->setOnMouseEnter(guarded(&NumberBoxRegistry::nbLineLength1MouseEnter));
    box->setShowHint(true);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
}

void NumberBoxRegistry::setDimensionPrecision(TUnitMode unit)
{
  // nbDMS_Precision counts decimals and is not in m_nbList, so a conversion leaves it alone and it
  // is set here: 4 for inches, otherwise 2.
  if (m_boxes.nbDMS_Precision) m_boxes.nbDMS_Precision->setValue(dimensionPrecisionFor(unit));
}

bool NumberBoxRegistry::ApplyUnitModeOnce(bool keepDimensionPrecision)
{
  if (m_doneOnce) return false;
  // Set before the work starts, because processEvents() below can run code that calls this method
  // again; such a call must return at once.
  m_doneOnce = true;
  // Must come first: attaching the overlay editor and converting both go through m_nbList, which
  // is empty until now.
  RegisterNumberBoxes();
  if (m_globalEdit) AttachGlobalEdit(m_nbList, *m_globalEdit);
  const TLengthFormatSettings settings = lengthFormat();
  // With millimetres the boxes keep the values they have; only the decimals of the dimension
  // labels may need setting.
  if (settings.UnitMode == TUnitMode::umIN) {
    ConvertNumberBoxes(settings);
    if (!keepDimensionPrecision) setDimensionPrecision(TUnitMode::umIN);
    QCoreApplication::processEvents();
  } else if (!keepDimensionPrecision) {
    setDimensionPrecision(TUnitMode::umMM);
  }
  if (m_actions.fitLeftPanelScrollWidth) m_actions.fitLeftPanelScrollWidth();
  return true;
}

void NumberBoxRegistry::UnitModeChanged(const TLengthFormatSettings& settings)
{
  // The boxes are converted and the decimals set before events run and the canvas is repainted, so
  // the repaint finds both in the new unit. Unlike the one-shot step, this sets the decimals in
  // every case.
  ConvertNumberBoxes(settings);
  setDimensionPrecision(settings.UnitMode);
  QCoreApplication::processEvents();
  if (m_actions.refreshCanvas) m_actions.refreshCanvas();
}

void NumberBoxRegistry::ConvertNumberBoxes(const TLengthFormatSettings& settings)
{
  // The ui:: is needed: inside the class the plain name would find this method and not the free
  // function. The depth goes along by address so that the change handlers see it above 0 while the
  // boxes are rewritten.
  ui::ConvertNumberBoxes(m_nbList, settings, &m_conversionDepth);
  // The conversion rounds; a shape's boxes show the shape as it is.
  if (m_actions.showShapesInBoxes) m_actions.showShapesInBoxes();
}

void NumberBoxRegistry::nbMarkingDistance1Click(TNumberBox& box)
{
  // With the whole text selected, the next typed character replaces the old value. The three
  // handlers below do the same for their boxes.
  box.selectAll();
}
void NumberBoxRegistry::nbFixedPitchLenEnter(TNumberBox& box)
{
  box.selectAll();
}
void NumberBoxRegistry::nbFontSizeClick(TNumberBox& box)
{
  box.selectAll();
}
void NumberBoxRegistry::nbTextRotationClick(TNumberBox& box)
{
  box.selectAll();
}

bool NumberBoxRegistry::nbLineLength1KeyDown(TNumberBox& box, QKeyEvent& key)
{
  if (!isEnter(key)) return false;
  // On a failure nothing is applied and the key is used up: the typed text stays for correcting
  // it. Otherwise the box still handles Enter itself.
  return !nbLineLength1Enter(box);
}

bool NumberBoxRegistry::nbLineLength1Enter(TNumberBox& box)
{
  // An empty message means that the text evaluated; only then is a value read from the box below.
  if (const QString message = EvaluateBoxText(box); !message.isEmpty()) {
    if (m_actions.reportError)
      m_actions.reportError(box, message);
    else
      QMessageBox::critical(box.window(), QCoreApplication::applicationName(), message);
    return false;
  }
  const MainNumberBoxes& b = m_boxes;
  // The box is recognised by its address. For a box other than these three, Enter only evaluates
  // the text and returns true.
  if (&box == b.nbLineLength1) {
    if (m_actions.applyLineLength) m_actions.applyLineLength(GetBoxValueMm(box, isInch()));
  } else if (&box == b.nbEllipseXlen1 || &box == b.nbEllipseYlen1) {
    const bool inch = isInch();
    // The check boxes decide which box counts, not the box in which Enter was pressed. With only X
    // ticked at 30 mm the size is 30 by 30, a circle; with both ticked at 30 and 20 it is 30 by
    // 20. With neither ticked, 0 and 0 are passed on.
    const bool xOn = b.chkEllipseXlen && b.chkEllipseXlen->isChecked();
    const bool yOn = b.chkEllipseYlen && b.chkEllipseYlen->isChecked();
    double a = 0;
    double c = 0;
    if (xOn && !yOn && b.nbEllipseXlen1)
      a = c = GetBoxValueMm(*b.nbEllipseXlen1, inch);
    else if (yOn && !xOn && b.nbEllipseYlen1)
      a = c = GetBoxValueMm(*b.nbEllipseYlen1, inch);
    else if (xOn && yOn) {
      if (b.nbEllipseXlen1) a = GetBoxValueMm(*b.nbEllipseXlen1, inch);
      if (b.nbEllipseYlen1) c = GetBoxValueMm(*b.nbEllipseYlen1, inch);
    }
    if (m_actions.applyEllipseSize) m_actions.applyEllipseSize(a, c);
  }
  return true;
}

void NumberBoxRegistry::nbLineLength1MouseEnter(TNumberBox& box)
{
  // The settings are read anew at each entry, so the hint follows a unit changed in the meantime.
  SetLengthHint(box, lengthFormat());
}

void NumberBoxRegistry::nbLineLength1ChangeTracking(TNumberBox&)
{
  // A conversion also changes the box's text; without this check it would tick a length the user
  // never typed.
  if (m_conversionDepth == 0) tick(m_boxes.chkLineLength);
}

void NumberBoxRegistry::nbEllipseXlen1ChangeTracking(TNumberBox&)
{
  if (m_conversionDepth > 0) return;
  tick(m_boxes.chkEllipseXlen);
  // Needed besides the tick: if the check box was ticked already, it emits no signal, and an open
  // tangent scene would keep the old diameter.
  if (m_actions.isTangentCircleMode && m_actions.isTangentCircleMode() && m_actions.setupTangentScene)
    m_actions.setupTangentScene();
}

void NumberBoxRegistry::nbEllipseYlen1ChangeTracking(TNumberBox&)
{
  if (m_conversionDepth == 0) tick(m_boxes.chkEllipseYlen);
}

void NumberBoxRegistry::nbRectWidth1ChangeTracking(TNumberBox&)
{
  if (m_conversionDepth == 0) tick(m_boxes.chkRectWidth);
}

void NumberBoxRegistry::nbRectHeight1ChangeTracking(TNumberBox&)
{
  if (m_conversionDepth == 0) tick(m_boxes.chkRectHeight);
}

void NumberBoxRegistry::nbLi(TNumberBox&)
{
  // No check of the conversion depth is needed: nbLineAngle is not among the boxes
  // RegisterNumberBoxes() lists, so it is not converted.
  tick(m_boxes.rbLineRelativeAngle);
}

void NumberBoxRegistry::nbNumOfStitchingHolesChange(TNumberBox&)
{
  tick(m_boxes.rbSetNumOfHoles);
}

void NumberBoxRegistry::nbRChangeTracking(TNumberBox& box)
{
  // Live previews use what is being typed; the value's own text is only its rounded form.
  if (box.InUnitConversion() || box.IsValueText(box.text())) return;
  const auto typed = readBoxNumber(box.text().toStdString());
  // Text that does not read as a number, such as a half-typed expression, leaves the box at its
  // present value. Being static, the handler cannot see m_conversionDepth and asks the box itself
  // about a conversion above.
  box.setValue(typed ? *typed : box.Value());
}

void NumberBoxRegistry::nbMandala_NumSectionsChange(TNumberBox&)
{
  // The panel's change is reported before the repaint, so that the canvas is drawn with the new
  // values.
  if (m_actions.mandalaPanelChanged) m_actions.mandalaPanelChanged();
  if (m_actions.refreshCanvas) m_actions.refreshCanvas();
}

void NumberBoxRegistry::nbMandala_RotationChange(TNumberBox&)
{
  if (m_actions.mandalaPanelChanged) m_actions.mandalaPanelChanged();
  if (m_actions.refreshCanvas) m_actions.refreshCanvas();
}

void NumberBoxRegistry::nbBackdropX1Change(TNumberBox&)
{
  // Mid-conversion one box shows the new unit and the other the old one.
  if (m_conversionDepth > 0) return;
  // The change is final here, so an undo snapshot is asked for; the tracking handler below passes
  // false, or each keystroke would ask for one.
  if (m_actions.applyBackdropEdits) m_actions.applyBackdropEdits(true);
}

void NumberBoxRegistry::nbBackdropX1ChangeTracking(TNumberBox&)
{
  if (m_conversionDepth > 0) return;
  if (m_actions.applyBackdropEdits) m_actions.applyBackdropEdits(false);
}

} // namespace skivora::ui
