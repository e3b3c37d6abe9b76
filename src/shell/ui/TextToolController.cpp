#include "shell/ui/TextToolController.h"

#include "canvas/CanvasInput.h"
#include "canvas/DrawingToolSizes.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/TextEditState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "document/ui/TopTabControls.h"
#include "geometry/SKPath.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace skivora::ui {
namespace {

TNumberBox* numberBox(QWidget* parent, const char* name, double value, double min, double max, double horz, double vert)
{
  TNumberBox* box = makeTabNumberBox(parent, name, value, min, max, vert, 70);
  box->setDecimalDigits(1);
  box->setValue(value);
  box->setHorzIncrement(horz);
  return box;
}

} // namespace

TextToolController::TextToolController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                       ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("TextToolController");
  buildTab();
  offerFeatures(true);
  m_tools.features().textInput = this;
}

TextToolController::~TextToolController()
{
  if (m_tools.features().textInput == this) m_tools.features().textInput = nullptr;
  offerFeatures(false);
}

void TextToolController::offerFeatures(bool on)
{
  CanvasFeatures features = m_tools.canvasInput().features();
  if (on)
    features.text = this;
  else if (features.text == this)
    features.text = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

EditContext TextToolController::editContext() const
{
  return m_tools.editContext();
}

void TextToolController::buildTab()
{
  MainNumberBoxes& b = m_frame.numberBoxes();
  QHBoxLayout* row = addTopTabRow(m_frame, "tabTop_Text", "Text");
  QWidget* page = row->parentWidget();

  edText = new QLineEdit(page);
  edText->setObjectName("edText");
  edText->setEnabled(false);
  edText->setMinimumWidth(180);
  edText->installEventFilter(this);
  row->addWidget(edText);
  btnCancelTextEditing = new QPushButton(page);
  btnCancelTextEditing->setObjectName("btnCancelTextEditing");
  m_frame.setDesignText(btnCancelTextEditing, "Cancel");
  btnCancelTextEditing->setEnabled(false);
  // A click on Cancel leaves the focus in the box: the box losing it would commit the text
  // Cancel is meant to drop. Tab still reaches the button.
  btnCancelTextEditing->setFocusPolicy(Qt::TabFocus);
  row->addWidget(btnCancelTextEditing);

  b.nbFontSize = numberBox(page, "nbFontSize", m_state.settings.FSettingsControls.nbFontSize, 1, 1000, 0.5, 1);
  b.nbTextRotation = numberBox(page, "nbTextRotation", 0, -180, 180, 1, 5);
  cmbFontNames = new QComboBox(page);
  cmbFontNames->setObjectName("cmbFontNames");
  b.nbTextTracking = numberBox(page, "nbTextTracking", 1, 0.8, 100, 0.05, 0.5);
  b.nbTextTracking->setDecimalDigits(2);
  b.nbTextTracking->setShowHint(true); // not a length box: the registry does not turn it on
  b.nbTextRadius1 = numberBox(page, "nbTextRadius1", 0, 0, 10000, 10, 100);
  chkTextCCW = new QCheckBox(page);
  chkTextCCW->setObjectName("chkTextCCW");
  m_frame.setDesignText(chkTextCCW, "CCW");
  chkTextFill = new QCheckBox(page);
  chkTextFill->setObjectName("chkTextFill");
  m_frame.setDesignText(chkTextFill, "Fill");
  // Each box with its caption before it.
  const std::pair<QWidget*, std::pair<const char*, const char*>> captioned[] = {
      {b.nbFontSize, {"lblTextFontSize", "Font Size:"}},
      {b.nbTextRotation, {"lblTextRotation", "Rotation:"}},
      {cmbFontNames, {"lblTextFont", "Font:"}},
      {b.nbTextTracking, {"lblTextTracking", "Stretch:"}},
      {b.nbTextRadius1, {"lblTextRadius", "Radius:"}}};
  for (const auto& [box, caption] : captioned) {
    addRowLabel(m_frame, row, caption.first, caption.second);
    row->addWidget(box);
  }
  cmbFontNames->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cmbFontNames->setMinimumContentsLength(12);
  for (QWidget* w : std::initializer_list<QWidget*>{chkTextCCW, chkTextFill}) row->addWidget(w);
  row->addStretch(1);
  FillFontNames();

  connect(edText, &QLineEdit::editingFinished, this, [this] { edTextChange(); });
  connect(btnCancelTextEditing, &QPushButton::clicked, this, [this] { btnCancelTextEditingClick(); });
  for (TNumberBox* box : {b.nbFontSize, b.nbTextRotation, b.nbTextTracking, b.nbTextRadius1})
    box->setOnChange([this](TNumberBox& changed) {
      // A unit change shows the same radius in the other unit; the text stays as it is.
      if (changed.InUnitConversion()) return;
      if (&changed == m_frame.numberBoxes().nbFontSize)
        m_state.settings.FSettingsControls.nbFontSize = float(changed.Value());
      nbFontSizeChange();
    });
  connect(cmbFontNames, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_filling) return;
    m_state.settings.FSettingsControls.cmbFontNames.selected = index;
    nbFontSizeChange();
  });
  for (QCheckBox* box : {chkTextCCW, chkTextFill})
    connect(box, &QCheckBox::toggled, this, [this] { nbFontSizeChange(); });
}

void TextToolController::FillFontNames()
{
  const FontListBox& fonts = m_state.settings.FSettingsControls.cmbFontNames;
  m_filling = true;
  cmbFontNames->clear();
  for (const std::string& name : fonts.items) cmbFontNames->addItem(QString::fromStdString(name));
  cmbFontNames->setCurrentIndex(fonts.selected);
  m_filling = false;
}

void TextToolController::showSettings()
{
  m_filling = true; // showing the stored size restyles nothing
  m_frame.numberBoxes().nbFontSize->setValue(m_state.settings.FSettingsControls.nbFontSize);
  m_filling = false;
  FillFontNames();
}

TextStyle TextToolController::currentStyle() const
{
  const MainNumberBoxes& b = m_frame.numberBoxes();
  TextStyle style;
  style.fontSize = float(b.nbFontSize->Value());
  style.rotation = float(b.nbTextRotation->Value());
  style.family = cmbFontNames->currentText().toStdString();
  style.stretch = float(b.nbTextTracking->Value());
  const float radius = float(GetBoxValueMm(*b.nbTextRadius1, m_state.settings.FOptions.UnitMode == TUnitMode::umIN));
  style.radius = GetTextRadius(radius, chkTextCCW->isChecked());
  style.fill = chkTextFill->isChecked();
  return style;
}

void TextToolController::StartTextShape(TPointF p)
{
  // The list is read at start-up after the window's parts are made.
  if (cmbFontNames->count() == 0) FillFontNames();
  const MainNumberBoxes& b = m_frame.numberBoxes();
  m_filling = true;
  edText->clear();
  b.nbTextTracking->setValue(1);
  b.nbTextRadius1->setValue(0);
  chkTextCCW->setChecked(false);
  m_filling = false;
  edText->setEnabled(true);
  btnCancelTextEditing->setEnabled(true);
  m_tool.StartTextShape(editContext(), p, currentStyle());
  edText->setFocus(Qt::OtherFocusReason);
}

void TextToolController::OpenTextForEditing(TSK_Path& text)
{
  // What was typed for the text edited so far is kept first.
  if (edText->hasFocus()) edTextChange();
  if (cmbFontNames->count() == 0) FillFontNames();
  if (m_tool.editing(editContext()) != &text) m_tool.EndTextEditing(editContext(), false);
  const MainNumberBoxes& b = m_frame.numberBoxes();
  m_filling = true;
  edText->setText(QString::fromStdString(text.FText));
  b.nbFontSize->setValue(text.FFontSize);
  b.nbTextRotation->setValue(text.FRotation);
  b.nbTextTracking->setValue(text.FTextStretch);
  SetBoxValueFromMm(b.nbTextRadius1, m_state.settings.FOptions.LengthFormatSettings, std::fabs(text.FTextRadius));
  chkTextCCW->setChecked(text.FTextRadius < 0);
  chkTextFill->setChecked(text.FTextFill);
  const int font = cmbFontNames->findText(QString::fromStdString(text.FFontFamily));
  if (font >= 0) cmbFontNames->setCurrentIndex(font);
  m_filling = false;
  edText->setEnabled(true);
  btnCancelTextEditing->setEnabled(true);
}

void TextToolController::showEditedTextRadius()
{
  const TSK_Path* text = m_tool.editing(editContext());
  if (!text) return;
  m_filling = true;
  SetBoxValueFromMm(m_frame.numberBoxes().nbTextRadius1, m_state.settings.FOptions.LengthFormatSettings,
                    std::fabs(text->FTextRadius));
  m_filling = false;
}

bool TextToolController::TextBoxFocused() const
{
  return edText->hasFocus();
}

void TextToolController::RestoreEditedText()
{
  const TSK_Path* text = m_tool.editing(editContext());
  // The box lets go without committing what it showed.
  m_filling = true;
  if (text) edText->setText(QString::fromStdString(text->FText));
  edText->clearFocus();
  m_filling = false;
  QGuiApplication::inputMethod()->reset();
}

void TextToolController::EndTextEditing()
{
  m_tool.EndTextEditing(editContext(), false);
  closeBox();
}

void TextToolController::closeBox()
{
  m_filling = true;
  edText->clear();
  // Disabled with the focus, the box would hand it on to the next box of the tab, the font
  // size, with its text selected: the next keys would change the size.
  giveFocusToCanvas();
  m_filling = false;
  edText->setEnabled(false);
  btnCancelTextEditing->setEnabled(false);
}

void TextToolController::giveFocusToCanvas()
{
  if (edText->hasFocus()) m_canvas.pbox->setFocus(Qt::OtherFocusReason);
}

void TextToolController::edTextChange()
{
  if (m_filling || !m_tool.editing(editContext())) return;
  QGuiApplication::inputMethod()->reset();
  const TextCommit result = m_tool.CommitText(editContext(), edText->text().toStdString(), currentStyle());
  if (result == TextCommit::Deleted) closeBox();
  // The box reports the end of the editing again as it lets the focus go (when the menu bar's
  // menu took the focus first, for one); that second report commits nothing, else it would be
  // an undo step of the same text of its own.
  m_filling = true;
  edText->clearFocus();
  m_filling = false;
  m_tools.UpdateSelectionActions();
}

void TextToolController::nbFontSizeChange()
{
  if (m_filling) return;
  m_tool.Restyle(editContext(), currentStyle());
}

void TextToolController::showTextRotation(float degrees)
{
  // Shown only: the text already has this rotation.
  m_filling = true;
  m_frame.numberBoxes().nbTextRotation->setValue(degrees);
  m_filling = false;
}

void TextToolController::LeaveTextEditing()
{
  const std::optional<std::string> committed = m_tool.LeaveTextEditing(editContext());
  QGuiApplication::inputMethod()->reset();
  if (!committed) {
    closeBox();
    return;
  }
  // The box lets go without committing the text it shows again; keys go to the canvas.
  m_filling = true;
  edText->setText(QString::fromStdString(*committed));
  giveFocusToCanvas();
  m_filling = false;
}

void TextToolController::btnCancelTextEditingClick()
{
  LeaveTextEditing();
  m_canvas.RefreshCanvas();
}

void TextToolController::setClipboardActionsEnabled(bool enabled)
{
  for (const char* name : {"actCopyToClipboard", "actCutToClipboard", "actPasteFromClipboard"})
    if (QAction* action = m_frame.action(name)) action->setEnabled(enabled);
}

bool TextToolController::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == edText) {
    // While the box has the focus, Ctrl+C, Ctrl+X and Ctrl+V act on the typed text.
    if (event->type() == QEvent::FocusIn)
      setClipboardActionsEnabled(false);
    else if (event->type() == QEvent::FocusOut)
      setClipboardActionsEnabled(true);
  }
  return QObject::eventFilter(watched, event);
}

} // namespace skivora::ui
