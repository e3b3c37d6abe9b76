/*
 * Lets the user pick a pricking iron group, edit its iron and watch the holes it would make. The
 * fields hold a draft: inputs() gathers them in millimetres, previewIron() lays them over a copy
 * for painting, and the toolbox's apply() stores them in the group. The toolbox owns the selection
 * and the list widget mirrors it, with lbPrickingIronGroupsChange() bringing fields and buttons
 * into line after a change. The enabled state of the Apply button doubles as the mark for
 * unapplied edits, which OK reads. Call setPrickingIronGroups() before fillList(), or the list
 * stays empty.
 */
#include "stitching/ui/TfrmChangeStitchingHoleType.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "translations/TMultiLang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

constexpr int kMagnifiedBoxSize = 105;
constexpr int kStripThickness = 40;

// The parent owns the returned box, as Qt deletes child widgets with their parent.
TNumberBox* numberBox(QWidget* parent, const char* name, double min, double max, int decimals, double step)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setRange(min, max);
  box->setDecimalDigits(decimals);
  box->setHorzIncrement(step);
  box->setVertIncrement(step);
  box->setFixedWidth(90);
  return box;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

} // namespace

// The drawing itself comes from the callback given at construction; the painter is open only for
// the length of that call.
void IronPreviewBox::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  if (m_paint) m_paint(*this, painter);
}

void IronPreviewBox::mousePressEvent(QMouseEvent*)
{
  update();
}

// Widgets are built first and signals connected last. Setting a start value such as the kind's -1
// would otherwise run nbWidth1Change(), which repaints preview boxes that do not exist yet.
TfrmChangeStitchingHoleType::TfrmChangeStitchingHoleType(QWidget* parent, TGlobalEdit* globalEdit, Prompts prompts)
    : QDialog(parent), m_globalEdit(globalEdit), m_prompts(std::move(prompts))
{
  setObjectName("frmChangeStitchingHoleType");
  setWindowTitle("Change Stitching Hole Type");
  setModal(true);

  lblPTB_Title = label(this, "lblPTB_Title", "Pricking Iron Toolbox");
  QFont titleFont = lblPTB_Title->font();
  titleFont.setPointSize(18);
  lblPTB_Title->setFont(titleFont);
  // The title sizes itself to its text: the dialog's translation keeps its 18 points.
  lblPTB_Title->setProperty("autoSize", true);

  // Left column: the group list with its buttons.
  btnCreateNewGroup = new QPushButton("Add New", this);
  btnCreateNewGroup->setObjectName("btnCreateNewGroup");
  btnDeletePrickingIronGroup = new QPushButton("Delete", this);
  btnDeletePrickingIronGroup->setObjectName("btnDeletePrickingIronGroup");
  // Stays off until lbPrickingIronGroupsChange() finds a selected group that the toolbox allows to
  // be deleted.
  btnDeletePrickingIronGroup->setEnabled(false);
  btnUp = new QPushButton(QString::fromUtf8("△"), this);
  btnUp->setObjectName("btnUp");
  btnDown = new QPushButton(QString::fromUtf8("▽"), this);
  btnDown->setObjectName("btnDown");
  for (QPushButton* b : {btnUp, btnDown}) b->setFixedWidth(32);
  lbPrickingIronGroups = new QListWidget(this);
  lbPrickingIronGroups->setObjectName("lbPrickingIronGroups");
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(btnCreateNewGroup);
  listButtons->addWidget(btnDeletePrickingIronGroup);
  listButtons->addWidget(btnUp);
  listButtons->addWidget(btnDown);
  auto* left = new QVBoxLayout;
  left->addLayout(listButtons);
  left->addWidget(lbPrickingIronGroups, 1);

  // Centre: the chosen group's iron.
  pnlProperties = new QWidget(this);
  pnlProperties->setObjectName("pnlProperties");
  pnlProperties->setEnabled(false);
  edPrickingIronName = new QLineEdit(pnlProperties);
  edPrickingIronName->setObjectName("edPrickingIronName");
  cmbStitchingHoleType = new QComboBox(pnlProperties);
  cmbStitchingHoleType->setObjectName("cmbStitchingHoleType");
  // The position in this list is what inputs() passes on as kindIndex, so reordering the entries
  // changes which kind a choice stands for.
  for (const char* kind : {"菱目 (Diamond Shape)", "ヨーロッパ目 (French Style)", "平目 (Flat)", "丸目 (Round)"})
    cmbStitchingHoleType->addItem(QString::fromUtf8(kind));
  // Adding the first item to an empty combo box selects it, so the choice is cleared again until a
  // group is loaded.
  cmbStitchingHoleType->setCurrentIndex(-1);
  nbWidth1 = numberBox(pnlProperties, "nbWidth1", 0, 10, 2, 0.1);
  nbHeight1 = numberBox(pnlProperties, "nbHeight1", 0.1, 10, 2, 0.1);
  nbAngle = numberBox(pnlProperties, "nbAngle", -45, 45, 1, 0.1);
  nbPitch1 = numberBox(pnlProperties, "nbPitch1", 0.1, 100, 2, 0.05);
  edNumOfBlades = new QLineEdit(pnlProperties);
  edNumOfBlades->setObjectName("edNumOfBlades");
  // The field takes numbers separated by spaces; with the input method off, digits go in directly
  // instead of through a Japanese composition.
  edNumOfBlades->setAttribute(Qt::WA_InputMethodEnabled, false);

  auto* grid = new QGridLayout(pnlProperties);
  grid->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  // Each call fills one grid row and moves on, as row is captured by reference. A null unitName
  // leaves the third column empty.
  const auto addRow = [&](const char* name, const char* text, QWidget* field, const char* unitName, const char* unit) {
    grid->addWidget(label(pnlProperties, name, text), row, 0);
    grid->addWidget(field, row, 1);
    if (unitName) grid->addWidget(label(pnlProperties, unitName, unit), row, 2);
    ++row;
  };
  addRow("lblPTB_Name", "Name:", edPrickingIronName, nullptr, nullptr);
  addRow("lblPTB_Kind", "Kind:", cmbStitchingHoleType, nullptr, nullptr);
  addRow("lblPTB_Width", "Width:", nbWidth1, "lblPTB_WidthUnit", "mm");
  addRow("lblPTB_Height", "Height:", nbHeight1, "lblPTB_HeightUnit", "mm");
  addRow("lblPTB_Rotation", "Rotation:", nbAngle, "lblPTB_RotationUnit", "degree");
  addRow("lblPTB_Pitch", "Pitch:", nbPitch1, "lblPTB_PitchUnit", "mm");
  addRow("lblPTB_NumBlades", "Blades:", edNumOfBlades, nullptr, nullptr);

  // The three callbacks rebuild the preview from the fields at each paint, so a plain update() is
  // enough to show a new value.
  pbMag = new IronPreviewBox(this, [this](QWidget& box, QPainter& p) { pbMagPaint(box, p); });
  pbMag->setObjectName("pbMag");
  pbMag->setFixedSize(kMagnifiedBoxSize, kMagnifiedBoxSize);
  chkShow5mm = new QCheckBox("Show Axis", this);
  chkShow5mm->setObjectName("chkShow5mm");
  pbHorizontal = new IronPreviewBox(this, [this](QWidget& box, QPainter& p) { pbStripPaint(box, p, true); });
  pbHorizontal->setObjectName("pbHorizontal");
  pbHorizontal->setFixedHeight(kStripThickness);
  pbVertical = new IronPreviewBox(this, [this](QWidget& box, QPainter& p) { pbStripPaint(box, p, false); });
  pbVertical->setObjectName("pbVertical");
  pbVertical->setFixedWidth(kStripThickness);

  auto* magColumn = new QVBoxLayout;
  magColumn->addWidget(pbMag);
  magColumn->addWidget(chkShow5mm);
  magColumn->addStretch(1);
  auto* centre = new QHBoxLayout;
  centre->addWidget(pnlProperties, 1);
  centre->addLayout(magColumn);
  auto* centreColumn = new QVBoxLayout;
  centreColumn->addLayout(centre);
  centreColumn->addStretch(1);
  centreColumn->addWidget(pbHorizontal);

  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 2);
  middle->addLayout(centreColumn, 3);
  middle->addWidget(pbVertical);

  // Bottom bar.
  chkPTB_Invert = new QCheckBox("Reverse Blade", this);
  chkPTB_Invert->setObjectName("chkPTB_Invert");
  btnPTB_ApplyChange = new QPushButton("Apply Changes Made", this);
  btnPTB_ApplyChange->setObjectName("btnPTB_ApplyChange");
  // Disabled means that nothing is waiting to be applied; Button1Click() relies on this, so do not
  // switch it for other purposes.
  btnPTB_ApplyChange->setEnabled(false);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button1->setProperty(kPhraseKeyProperty, "btnOK");
  // As the default button, OK is pressed by Enter anywhere in the dialog that does not consume the
  // key; nbWidth1KeyDown() consumes it for the number boxes.
  Button1->setDefault(true);
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  Button2->setProperty(kPhraseKeyProperty, "btnCancel");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkPTB_Invert);
  bottom->addStretch(1);
  bottom->addWidget(btnPTB_ApplyChange);
  bottom->addWidget(Button1);
  bottom->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPTB_Title);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);
  resize(652, 576);

  // Redraws the previews ten times a second from construction on, so they follow the fields even
  // where no change handler ran.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { repaintPreviews(); });
  Timer1->start();

  connect(lbPrickingIronGroups, &QListWidget::currentRowChanged, this, [this] { lbPrickingIronGroupsChange(); });
  connect(btnCreateNewGroup, &QPushButton::clicked, this, [this] { btnCreateNewGroupClick(); });
  connect(btnDeletePrickingIronGroup, &QPushButton::clicked, this, [this] { btnDeletePrickingIronGroupClick(); });
  connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(-1); });
  connect(btnDown, &QPushButton::clicked, this, [this] { btnUpClick(+1); });
  connect(btnPTB_ApplyChange, &QPushButton::clicked, this, [this] { btnPTB_ApplyChangeClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  for (TNumberBox* box : {nbWidth1, nbHeight1, nbAngle, nbPitch1}) {
    box->setOnChange([this](TNumberBox&) { nbWidth1Change(true); });
    box->setOnKeyDown([this](TNumberBox& sender, QKeyEvent& key) { return nbWidth1KeyDown(sender, key); });
  }
  // The angle box is left out because it holds degrees and has no length unit to hint at.
  for (TNumberBox* box : {nbWidth1, nbHeight1, nbPitch1})
    box->setOnMouseEnter([this](TNumberBox& sender) {
      // FOptions stays null until setUnitMode() has been called.
      if (FOptions) SetLengthHint(sender, FOptions->LengthFormatSettings);
    });
  connect(cmbStitchingHoleType, &QComboBox::currentIndexChanged, this, [this] { nbWidth1Change(true); });
  for (QLineEdit* edit : {edPrickingIronName, edNumOfBlades})
    connect(edit, &QLineEdit::textChanged, this, [this] { nbWidth1Change(true); });
  // These two boxes alter only the previews and are not part of inputs(), so toggling them
  // repaints without counting as an edit.
  for (QCheckBox* box : {chkPTB_Invert, chkShow5mm})
    connect(box, &QCheckBox::toggled, this, [this] { nbWidth1Change(false); });
}

TfrmChangeStitchingHoleType::~TfrmChangeStitchingHoleType() = default;

// Falls back to the English text when no table is set or the table gives an empty phrase, so
// messages are not blank.
QString TfrmChangeStitchingHoleType::text(const char* key, const char* english) const
{
  if (FMultiLang) {
    const std::string phrase = FMultiLang->getTranslation(FLangID, key);
    if (!phrase.empty()) return QString::fromStdString(phrase);
  }
  return QString::fromUtf8(english);
}

// A callback in m_prompts replaces the modal message box, which lets the dialog run without one.
void TfrmChangeStitchingHoleType::showError(const QString& message)
{
  if (m_prompts.showError)
    m_prompts.showError(message);
  else
    QMessageBox::critical(this, windowTitle(), message);
}

// Only the table's address is kept, so the table must outlive its use here. Null is allowed and
// gives the English texts.
void TfrmChangeStitchingHoleType::setMultiLang(const TMultiLang* table, const std::string& langId)
{
  FMultiLang = table;
  FLangID = langId;
}

// Keeps the address of options, which must therefore stay alive while the dialog uses it. May be
// called repeatedly: the global edit is attached once, and the boxes are converted only when the
// unit differs from the current one.
void TfrmChangeStitchingHoleType::setUnitMode(const TSK_Options& options)
{
  FOptions = &options;
  if (m_globalEdit && !m_globalEditAttached) {
    AttachGlobalEdit({nbWidth1, nbHeight1, nbPitch1}, *m_globalEdit);
    m_globalEditAttached = true;
  }
  if (options.UnitMode != FCurrentUnitMode) {
    FCurrentUnitMode = options.UnitMode;
    // Writing converted figures can fire the boxes' change callbacks; the flag keeps a change of
    // unit from counting as an edit.
    m_loading = true;
    ConvertNumberBoxes({nbWidth1, nbHeight1, nbPitch1}, options.LengthFormatSettings);
    m_loading = false;
  }
}

// The new toolbox replaces the old one together with its selection. The list widget keeps its old
// rows until fillList() is called.
void TfrmChangeStitchingHoleType::setPrickingIronGroups(PrickingIronGroupList& groups)
{
  m_toolbox = std::make_unique<PrickingIronToolbox>(groups);
}

void TfrmChangeStitchingHoleType::fillList()
{
  // Clearing and setting the row would emit currentRowChanged while the list is half built. The
  // handler is called once by hand at the end instead, with no row selected.
  const QSignalBlocker quiet(lbPrickingIronGroups);
  lbPrickingIronGroups->clear();
  if (!m_toolbox) return;
  for (const auto& group : m_toolbox->groups())
    lbPrickingIronGroups->addItem(QString::fromStdString(group->PrickingIron().FName));
  lbPrickingIronGroups->setCurrentRow(-1);
  lbPrickingIronGroupsChange();
}

// Null both without a toolbox and without a selection, so a non-null result also proves that
// m_toolbox is set.
TPrickingIronGroup* TfrmChangeStitchingHoleType::getSelectedGroup() const
{
  return m_toolbox ? m_toolbox->selectedGroup() : nullptr;
}

bool TfrmChangeStitchingHoleType::invertChecked() const
{
  return chkPTB_Invert->isChecked();
}

// Lengths are returned in millimetres whichever unit the boxes show, and the angle is taken as it
// stands. The blade text is passed on unchecked; apply() reports faults in it.
PrickingIronInputs TfrmChangeStitchingHoleType::inputs() const
{
  const bool inch = FCurrentUnitMode == TUnitMode::umIN;
  PrickingIronInputs in;
  in.name = edPrickingIronName->text().toStdString();
  in.kindIndex = cmbStitchingHoleType->currentIndex();
  in.widthMm = float(GetBoxValueMm(*nbWidth1, inch));
  in.heightMm = float(GetBoxValueMm(*nbHeight1, inch));
  in.angle = float(nbAngle->Value());
  in.pitchMm = float(GetBoxValueMm(*nbPitch1, inch));
  in.bladeText = edNumOfBlades->text().toStdString();
  return in;
}

void TfrmChangeStitchingHoleType::StoreInputsToIron(TPrickingIron& iron) const
{
  // The qualification is needed: the plain name would find this member function instead of the
  // free one.
  skivora::StoreInputsToIron(inputs(), iron);
}

// Runs both from the list's signal and by direct call after signals were blocked, so it has to
// bear running twice for the same row. Without a group the fields keep their last contents but are
// disabled.
void TfrmChangeStitchingHoleType::lbPrickingIronGroupsChange()
{
  if (!m_toolbox) return;
  // Must come first, since all that follows reads the toolbox's selection; row -1 means none.
  m_toolbox->select(lbPrickingIronGroups->currentRow());
  const TPrickingIronGroup* group = m_toolbox->selectedGroup();
  if (!group) {
    btnDeletePrickingIronGroup->setEnabled(false);
    pnlProperties->setEnabled(false);
    btnPTB_ApplyChange->setEnabled(false);
    repaintPreviews();
    return;
  }
  btnDeletePrickingIronGroup->setEnabled(m_toolbox->canDelete());
  const PrickingIronInputs in = InputsOfGroup(*group);
  const TLengthFormatSettings units = FOptions ? FOptions->LengthFormatSettings : TLengthFormatSettings{};
  // The setters below fire the same handlers as typing does; without the flag, loading a group
  // would mark it as edited.
  m_loading = true;
  edPrickingIronName->setText(QString::fromStdString(in.name));
  pnlProperties->setEnabled(true);
  SetBoxValueFromMm(nbWidth1, units, in.widthMm);
  SetBoxValueFromMm(nbHeight1, units, in.heightMm);
  SetBoxValueFromMm(nbPitch1, units, in.pitchMm);
  nbAngle->setValue(in.angle);
  cmbStitchingHoleType->setCurrentIndex(in.kindIndex);
  edNumOfBlades->setText(QString::fromStdString(in.bladeText));
  m_loading = false;
  repaintPreviews();
  // The fields now show the stored iron, so there is nothing to apply.
  btnPTB_ApplyChange->setEnabled(false);
}

// Shared by all the input fields and both check boxes. The repaint comes before the early return,
// so loading and check box changes show up too.
void TfrmChangeStitchingHoleType::nbWidth1Change(bool countsAsEdit)
{
  repaintPreviews();
  // The group test also guards the next line, because getSelectedGroup() is null when there is no
  // toolbox.
  if (!countsAsEdit || m_loading || !getSelectedGroup()) return;
  m_toolbox->markEdited();
  btnPTB_ApplyChange->setEnabled(true);
}

// Returning true tells the box that the key is dealt with. That holds even if the text cannot be
// evaluated, so a mistyped figure shows its message and does not close the dialog.
bool TfrmChangeStitchingHoleType::nbWidth1KeyDown(TNumberBox& box, QKeyEvent& key)
{
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  if (const QString failure = EvaluateBoxText(box); !failure.isEmpty()) showError(failure);
  return true; // Enter evaluates; it does not press OK
}

void TfrmChangeStitchingHoleType::btnCreateNewGroupClick()
{
  if (!m_toolbox) return;
  const int index = m_toolbox->addNewGroup();
  lbPrickingIronGroups->addItem(QString::fromStdString(m_toolbox->groups()[size_t(index)]->PrickingIron().FName));
  lbPrickingIronGroups->setCurrentRow(index);
  // Covers the case where the row was already current and setCurrentRow() emitted no signal;
  // otherwise this simply loads the same group again.
  lbPrickingIronGroupsChange();
}

// Each refusal returns before anything is changed. The group pointer must not be used after
// deleteSelected(), which may have destroyed the group.
void TfrmChangeStitchingHoleType::btnDeletePrickingIronGroupClick()
{
  const TPrickingIronGroup* group = getSelectedGroup();
  if (!group) return;
  if (group->FIsSystemGroup) {
    showError(
        text("CannotDeleteSystePrickingIrons", "This pricking iron group is defined by system. Cannot be deleted."));
    return;
  }
  const QString question = QString::fromStdString(DeleteGroupQuestion(
      FLangID, text("OK2DeletePrickingIron", "Are you sure to delete ").toStdString(), group->PrickingIron().FName));
  // The callback answers yes or no directly. With the message box, closing it by Escape gives
  // Cancel, so that also keeps the group.
  const bool confirmed = m_prompts.confirmDelete
                             ? m_prompts.confirmDelete(question)
                             : QMessageBox::question(this, windowTitle(), question,
                                                     QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Cancel;
  if (!confirmed) return;
  // Read before deleting, because the toolbox's selection no longer tells the list row afterwards.
  const int row = m_toolbox->selectedIndex();
  if (m_toolbox->deleteSelected() != PrickingIronToolbox::DeleteOutcome::Deleted) return;
  {
    // takeItem() makes a neighbouring row current, and its signal would select that group in the
    // toolbox. takeItem() also hands the item over to the caller, hence the delete.
    const QSignalBlocker quiet(lbPrickingIronGroups);
    delete lbPrickingIronGroups->takeItem(row);
    lbPrickingIronGroups->setCurrentRow(-1);
  }
  lbPrickingIronGroupsChange();
}

// delta is -1 for up and +1 for down. The toolbox decides whether the move is possible; if not,
// the list is left alone.
void TfrmChangeStitchingHoleType::btnUpClick(int delta)
{
  if (!m_toolbox) return;
  // Needed because selectedIndex() gives the new place after the move: for row 2 moved up, from is
  // 2 and the item goes back in at 1.
  const int from = m_toolbox->selectedIndex();
  if (!m_toolbox->moveSelected(delta)) return;
  // Without this, taking the item out would make another row current, and the handler would change
  // selectedIndex() before it is used for the insertion.
  const QSignalBlocker quiet(lbPrickingIronGroups);
  QListWidgetItem* item = lbPrickingIronGroups->takeItem(from);
  lbPrickingIronGroups->insertItem(m_toolbox->selectedIndex(), item);
  lbPrickingIronGroups->setCurrentRow(m_toolbox->selectedIndex());
  lbPrickingIronGroupsChange();
}

// Returns true only when the inputs were stored, which Button1Click() needs to know before
// closing. After a refusal the Apply button stays enabled and the fields keep their text for
// correction.
bool TfrmChangeStitchingHoleType::btnPTB_ApplyChangeClick()
{
  if (!getSelectedGroup()) return false;
  const BladeTextError error = m_toolbox->apply(inputs());
  if (error != BladeTextError::None) {
    const QString message =
        error == BladeTextError::BelowOne
            ? text("bladeformaterror2",
                   "Please put 1 or larger number(s) in the numbers of blades field separated by space.")
            : text("bladeformaterror", "Error in number of blades. Please put numbers separated by space.");
    showError(message);
    return false;
  }
  btnPTB_ApplyChange->setEnabled(false);
  // The name may be among the changes, and the list shows its own copy of it.
  if (QListWidgetItem* item = lbPrickingIronGroups->item(m_toolbox->selectedIndex()))
    item->setText(QString::fromStdString(getSelectedGroup()->PrickingIron().FName));
  return true;
}

// With nothing to apply, OK closes at once. Otherwise Yes applies and closes, No closes without
// applying, and Cancel leaves the dialog open with its edits.
void TfrmChangeStitchingHoleType::Button1Click()
{
  if (!btnPTB_ApplyChange->isEnabled()) {
    accept();
    return;
  }
  const QString question = text("applychanges", "Do you want to apply changes before closing?");
  // The callback must answer with QMessageBox button values, as both ways feed the same
  // comparison.
  const int answer = m_prompts.askApplyChanges
                         ? m_prompts.askApplyChanges(question)
                         : QMessageBox::question(this, windowTitle(), question,
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    // A refused blade text keeps the dialog open with its message, so the edits are not lost.
    if (btnPTB_ApplyChangeClick()) accept();
  } else if (answer == QMessageBox::No) {
    // Ends with the same dialog result as the Cancel button.
    reject();
  }
}

// update() only schedules painting, and Qt merges repeated requests, so calling this for each
// changed field costs little.
void TfrmChangeStitchingHoleType::repaintPreviews()
{
  pbMag->update();
  pbHorizontal->update();
  pbVertical->update();
}

// Works on a clone so that unapplied values can be seen without touching the group's iron. Null
// without a selected group; the paint methods then leave their box black.
std::unique_ptr<TPrickingIron> TfrmChangeStitchingHoleType::previewIron() const
{
  const TPrickingIronGroup* group = getSelectedGroup();
  if (!group) return nullptr;
  auto copy = group->PrickingIron().Clone();
  StoreInputsToIron(*copy);
  return copy;
}

void TfrmChangeStitchingHoleType::paintHoles(QPainter& painter, const TPrickingIron& iron,
                                             const IronPreviewLayout& layout) const
{
  // createStichPath() takes a shared pointer, while the caller holds the iron by reference, so one
  // clone is made here and shared by all the holes.
  auto shared = iron.Clone();
  const std::shared_ptr<const TPrickingIron> ironCopy(std::move(shared));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::NoBrush);
  // Scales first, then shifts: with a scale of 10 and an offset of 50, a coordinate of 2 lands at
  // 70.
  const auto map = [&layout](TPointF p) {
    return QPointF(p.x * layout.scale + layout.offset.x, p.y * layout.scale + layout.offset.y);
  };
  for (const TPointF centre : layout.centres) {
    TSK_Path hole(-1, 0xFFFFFFFF, 1, TStrokeDash::Solid, -1);
    // The path is built in unscaled coordinates and mapped point by point below. The reverse
    // setting comes straight from the check box.
    hole.createStichPath(centre, chkPTB_Invert->isChecked(), ironCopy, layout.rotation, layout.rulerLen);
    QPainterPath path;
    const auto& points = hole.Data().points();
    for (size_t i = 0; i < points.size(); ++i) {
      const TPathPoint& pt = points[i];
      switch (pt.Kind) {
      case TPathPointKind::MoveTo:
        path.moveTo(map(pt.Point));
        break;
      case TPathPointKind::LineTo:
        path.lineTo(map(pt.Point));
        break;
      case TPathPointKind::CurveTo:
        // A curve takes three entries in a row: two control points and the end point. One starting
        // at index 4 uses 4, 5 and 6, and skipping two lets the loop go on at 7. A curve cut short
        // at the end of the data is not drawn.
        if (i + 2 < points.size()) {
          path.cubicTo(map(pt.Point), map(points[i + 1].Point), map(points[i + 2].Point));
          i += 2;
        }
        break;
      case TPathPointKind::Close:
        path.closeSubpath();
        break;
      }
    }
    painter.drawPath(path);
  }
}

void TfrmChangeStitchingHoleType::pbMagPaint(QWidget& box, QPainter& painter)
{
  // Filled before the check below, so that the box is cleared to black when no group is selected.
  painter.fillRect(box.rect(), Qt::black);
  const std::unique_ptr<TPrickingIron> iron = previewIron();
  if (!iron) return;
  paintHoles(painter, *iron,
             MagnifiedHolePreview(*iron, chkShow5mm->isChecked(), float(box.width()), float(box.height())));
}

void TfrmChangeStitchingHoleType::pbStripPaint(QWidget& box, QPainter& painter, bool horizontal)
{
  painter.fillRect(box.rect(), Qt::black);
  const std::unique_ptr<TPrickingIron> iron = previewIron();
  if (!iron) return;
  // Taken from the stored iron, whereas the iron passed beside it carries the pitch now in the
  // field; the two differ while an edit is unapplied. The group cannot be null here, since
  // previewIron() returned an iron.
  const float selectedPitch = getSelectedGroup()->PrickingIron().FPitch;
  paintHoles(painter, *iron,
             StripHolePreview(*iron, selectedPitch, horizontal, float(box.width()), float(box.height())));
}

} // namespace skivora::ui
