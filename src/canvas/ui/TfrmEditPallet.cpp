/*
 * Edits private copies of a palette's line types and writes them to a palette only when copyTo is
 * called. Choosing a type loads its copy into the controls, and a change in a control writes all
 * of them back to that copy and repaints the sample. m_colour holds the working colour, which the
 * picker, the hex text and the three number boxes follow. FUpdating is on while code sets the
 * controls, so that their signals are not taken for edits by the user. The buttons only close the
 * dialog with a result code.
 */
#include "canvas/ui/TfrmEditPallet.h"

#include "canvas/PaletteSwatches.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/MathExpParser.h"
#include "document/ui/NumberBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// The sample drawing of the selected copy.
class LineSample : public QWidget {
public:
  LineSample(std::function<const TDrawPallet*()> entry, QWidget* parent) : QWidget(parent), m_entry(std::move(entry))
  {
    setObjectName("pbExample");
    setFixedSize(217, 225);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    // The entry is asked for at each paint and no pointer is kept, since setPalletList replaces
    // the entries and the selection may change. With nothing selected the sample stays blank.
    const TDrawPallet* e = m_entry();
    if (!e) return;
    QPainter painter(this);
    QtCanvasPainter canvas(painter, float(width()), float(height()), float(devicePixelRatioF()));
    PaintLineSample(canvas, *e);
  }

private:
  std::function<const TDrawPallet*()> m_entry;
};

// Read-only stops typing and stepping by the user, while setValue from code still works; the boxes
// only display a colour component.
QSpinBox* readOnlyByte(const char* name, QWidget* parent)
{
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, 255);
  box->setReadOnly(true);
  box->setButtonSymbols(QAbstractSpinBox::NoButtons);
  return box;
}

QLabel* namedLabel(const char* name, const char* text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// The colour picker is a dialog shown inside this one. Escape in it would reject it alone and
// hide it, leaving an empty area in an open dialog: it closes the whole dialog as Cancel does.
class EmbeddedColorPicker : public QColorDialog {
public:
  // The picker is a child of the dialog it refers to, so the reference stays valid for as long as
  // the picker lives.
  explicit EmbeddedColorPicker(QDialog& owner) : QColorDialog(&owner), m_owner(owner) {}
  void reject() override { m_owner.done(TfrmEditPallet::kResultCancel); }

private:
  QDialog& m_owner;
};

} // namespace

// Builds the controls, lays them out and connects the signals last, so that the values set while
// building reach no handler.
TfrmEditPallet::TfrmEditPallet(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmEditPallet");
  setWindowTitle("Edit Line Settings");
  resize(580, 444);

  cmbLineTypeNum = new QComboBox(this);
  cmbLineTypeNum->setObjectName("cmbLineTypeNum");
  ColorPicker1 = new EmbeddedColorPicker(*this);
  ColorPicker1->setObjectName("ColorPicker1");
  // A QColorDialog is a window of its own by default; as a plain widget it can sit in the layout.
  // A native dialog could not be embedded, and its own buttons would compete with those of this
  // dialog.
  ColorPicker1->setWindowFlags(Qt::Widget);
  ColorPicker1->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
  nbThickness = new TNumberBox(this);
  nbThickness->setObjectName("nbThickness");
  nbThickness->setRange(0.5, 5.0);
  nbThickness->setDecimalDigits(1);
  nbThickness->setHorzIncrement(0.1);
  nbThickness->setVertIncrement(0.1);
  rbSolid = new QRadioButton("Solid", this);
  rbDash = new QRadioButton("Dash", this);
  rbDot = new QRadioButton("Dot", this);
  rbDashDot = new QRadioButton("Dash-Dot", this);
  rbDashDotDot = new QRadioButton("Dash-Dot-Dot", this);
  rbSolid->setObjectName("rbSolid");
  rbDash->setObjectName("rbDash");
  rbDot->setObjectName("rbDot");
  rbDashDot->setObjectName("rbDashDot");
  rbDashDotDot->setObjectName("rbDashDotDot");
  auto* dashes = new QButtonGroup(this);
  for (QRadioButton* b : {rbSolid, rbDash, rbDot, rbDashDot, rbDashDotDot}) dashes->addButton(b);
  chkIgnoreInPrinting = new QCheckBox("Ignore at printing", this);
  chkIgnoreInPrinting->setObjectName("chkIgnoreInPrinting");
  nbPaletteR = readOnlyByte("nbPaletteR", this);
  nbPaletteG = readOnlyByte("nbPaletteG", this);
  nbPaletteB = readOnlyByte("nbPaletteB", this);
  edColor = new QLineEdit(this);
  edColor->setObjectName("edColor");
  edColor->setMaxLength(7);
  pbExample = new LineSample(
      [this]() -> const TDrawPallet* {
        const int i = selectedLineType();
        return i >= 0 && i < int(m_entries.size()) ? m_entries[size_t(i)].get() : nullptr;
      },
      this);

  auto* form = new QGridLayout;
  form->addWidget(namedLabel("lblEP_LineType", "Type:", this), 0, 0);
  form->addWidget(cmbLineTypeNum, 0, 1, 1, 3);
  form->addWidget(namedLabel("lblEP_Color", "Color:", this), 1, 0);
  form->addWidget(edColor, 1, 1);
  auto* rgb = new QHBoxLayout;
  rgb->addWidget(nbPaletteR);
  rgb->addWidget(nbPaletteG);
  rgb->addWidget(nbPaletteB);
  form->addLayout(rgb, 1, 2, 1, 2);
  form->addWidget(namedLabel("lblEP_Thickness", "Thickness:", this), 2, 0);
  form->addWidget(nbThickness, 2, 1);
  form->addWidget(namedLabel("lblEP_Pattern", "Pattern:", this), 3, 0);
  auto* dashColumn = new QVBoxLayout;
  for (QRadioButton* b : {rbSolid, rbDash, rbDot, rbDashDot, rbDashDotDot}) dashColumn->addWidget(b);
  form->addLayout(dashColumn, 3, 1, 1, 3);
  form->addWidget(chkIgnoreInPrinting, 4, 1, 1, 3);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(ColorPicker1, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(pbExample, 0, Qt::AlignTop);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("btnCancel");
  auto* reset = new QPushButton("Default", this);
  reset->setObjectName("btnDefault");
  connect(ok, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(kResultCancel); });
  // Default resets no entry here: it closes the dialog with its own result, and the caller has to
  // act on it.
  connect(reset, &QPushButton::clicked, this, [this] { done(kResultDefault); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* page = new QVBoxLayout(this);
  page->addLayout(top, 1);
  page->addLayout(buttons);

  connect(cmbLineTypeNum, &QComboBox::currentIndexChanged, this, [this] { cmbLineTypeNumChange(); });
  // This signal also comes when code sets the picker's colour, so the guard must stand before
  // m_colour is overwritten.
  connect(ColorPicker1, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
    if (FUpdating) return;
    m_colour = TAlphaColor(c.rgba());
    updatePallet(true);
  });
  nbThickness->setOnChangeTracking([this](TNumberBox&) { updatePallet(true); });
  evaluateExpressionOnEnter(*nbThickness, 1);
  for (QRadioButton* b : {rbSolid, rbDash, rbDot, rbDashDot, rbDashDotDot})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // Switching patterns toggles two buttons, one off and one on. Only the one going on writes
      // the entry, so a switch is written once.
      if (on) updatePallet(true);
    });
  connect(chkIgnoreInPrinting, &QCheckBox::toggled, this, [this] { updatePallet(true); });
  // textEdited comes only from the user's typing, not from setText, so the text written by
  // updateColorValues does not return here.
  connect(edColor, &QLineEdit::textEdited, this, [this] { edColorChange(); });
}

TfrmEditPallet::~TfrmEditPallet() = default;

void TfrmEditPallet::setPalletList(const LinePalette& palette)
{
  // Clearing the box and adding its first item both change the current index; the flag keeps the
  // handler from loading an entry while the list is half built.
  FUpdating = true;
  m_entries.clear();
  cmbLineTypeNum->clear();
  for (int i = 0; i < palette.size(); ++i) {
    m_entries.push_back(std::make_unique<TDrawPallet>(palette[i]));
    cmbLineTypeNum->addItem(QString("Line Type #%1").arg(i + 1));
  }
  FUpdating = false;
  // The first added item became current by itself. Going back to -1, which the handler ignores,
  // makes selecting 0 a real change that loads the first entry. An empty palette stays at -1.
  cmbLineTypeNum->setCurrentIndex(-1);
  selectLineType(0);
}

void TfrmEditPallet::copyCore(const std::vector<std::unique_ptr<TDrawPallet>>& from, LinePalette& to)
{
  // Stops at the shorter of the two: eight entries copied to a palette of five fill those five,
  // and a longer palette keeps its remaining lines.
  for (size_t i = 0; i < from.size() && int(i) < to.size(); ++i) to[int(i)].copyFrom(*from[i]);
}

void TfrmEditPallet::copyTo(LinePalette& palette) const
{
  copyCore(m_entries, palette);
}

// The combo box sends no signal when set to the index it already has, so the handler is then
// called directly to load the entry again.
void TfrmEditPallet::selectLineType(int index)
{
  if (cmbLineTypeNum->currentIndex() == index)
    cmbLineTypeNumChange();
  else
    cmbLineTypeNum->setCurrentIndex(index);
}

// Gives -1 when nothing is selected or there is no combo box yet; the users of the index check its
// range before reading an entry.
int TfrmEditPallet::selectedLineType() const
{
  return cmbLineTypeNum ? cmbLineTypeNum->currentIndex() : -1;
}

// Call it with FUpdating on: setting the picker sends currentColorChanged, which would otherwise
// be handled as the user's choice.
void TfrmEditPallet::setPickerColour(TAlphaColor colour)
{
  m_colour = colour;
  ColorPicker1->setCurrentColor(QColor::fromRgba(colour));
}

void TfrmEditPallet::cmbLineTypeNumChange()
{
  const int i = selectedLineType();
  if (FUpdating || i < 0 || i >= int(m_entries.size())) return;
  // Without the flag, the first control set would write all the others back while they still show
  // the previous type: a new thickness, for example, would store the old dash pattern in this
  // entry.
  FUpdating = true;
  const TDrawPallet& e = *m_entries[size_t(i)];
  setPickerColour(e.GetColor());
  nbThickness->setValue(e.FThickness);
  switch (e.FDash) {
  case TStrokeDash::Dash:
    rbDash->setChecked(true);
    break;
  case TStrokeDash::Dot:
    rbDot->setChecked(true);
    break;
  case TStrokeDash::DashDot:
    rbDashDot->setChecked(true);
    break;
  case TStrokeDash::DashDotDot:
    rbDashDotDot->setChecked(true);
    break;
  // Solid, and any value that has no button, is shown as Solid.
  default:
    rbSolid->setChecked(true);
    break;
  }
  chkIgnoreInPrinting->setChecked(e.FIgnoreInPrinting);
  updateColorValues();
  FUpdating = false;
  pbExample->update();
}

// Writes every control to the selected entry, whichever one changed. refreshColor is false when
// the change came from the hex text, which must not be rewritten while the user types.
void TfrmEditPallet::updatePallet(bool refreshColor)
{
  const int i = selectedLineType();
  if (FUpdating || i < 0 || i >= int(m_entries.size())) return;
  TDrawPallet& e = *m_entries[size_t(i)];
  e.SetColor(m_colour);
  e.FThickness = float(nbThickness->Value());
  // If no button is checked, the entry keeps the dash it had.
  if (rbSolid->isChecked())
    e.FDash = TStrokeDash::Solid;
  else if (rbDash->isChecked())
    e.FDash = TStrokeDash::Dash;
  else if (rbDot->isChecked())
    e.FDash = TStrokeDash::Dot;
  else if (rbDashDot->isChecked())
    e.FDash = TStrokeDash::DashDot;
  else if (rbDashDotDot->isChecked())
    e.FDash = TStrokeDash::DashDotDot;
  e.FIgnoreInPrinting = chkIgnoreInPrinting->isChecked();
  if (refreshColor) updateColorValues();
  pbExample->update();
}

void TfrmEditPallet::updateColorValues()
{
  nbPaletteR->setValue(redOf(m_colour));
  nbPaletteG->setValue(greenOf(m_colour));
  nbPaletteB->setValue(blueOf(m_colour));
  const QString text = QString::fromStdString(ColorToHexText(m_colour));
  // setText moves the cursor to the end and drops the undo history, so text that already matches
  // is left alone.
  if (edColor->text() != text) edColor->setText(text);
}

void TfrmEditPallet::edColorChange()
{
  if (FUpdating) return;
  const auto colour = HexTextToColor(edColor->text().toStdString());
  // Text that gives no colour, as half-typed text may, changes nothing: the entry, picker and
  // boxes keep the last colour that could be read.
  if (!colour || *colour == m_colour) return;
  // Keeps the picker's signal from running updatePallet(true), which would replace the text being
  // typed. The flag must be off again before updatePallet(false), or that call would return
  // without storing the colour.
  FUpdating = true;
  setPickerColour(*colour);
  FUpdating = false;
  updatePallet(false);
  // The boxes follow the typed colour; the text is left as the user typed it.
  nbPaletteR->setValue(redOf(m_colour));
  nbPaletteG->setValue(greenOf(m_colour));
  nbPaletteB->setValue(blueOf(m_colour));
}

} // namespace skivora::ui
