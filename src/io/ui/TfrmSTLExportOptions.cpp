/*
 * Collects the options for an STL export, either of the pattern itself or of a positioning jig,
 * previews the model they give and saves it. A changed option leads to RebuildPreview, which hands
 * the worker a copy of the session and the options; the worker's callback is queued back to the
 * dialog, where showBuiltModel adopts the finished session and shows it. m_loading keeps the
 * handlers quiet while controls are filled, and m_inUpdate does so while a result is taken in.
 * SetupForExport has to come before the dialog is shown, because without a session nothing is
 * built. Saving first waits for the rebuild under way, so the file matches the options on show.
 */
#include "io/ui/TfrmSTLExportOptions.h"

#include "document/ui/NumberBox.h"
#include "io/ui/StlPreviewView.h"
#include "translations/TMultiLang.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace skivora::ui {

namespace {

// The save button's own caption (without a translation): the window's translation by name would
// make it a plain "OK".
constexpr const char* kSaveCaption = "Save STL...";
constexpr int kLeftWidth = 544;
constexpr int kModeGroupHeight = 50;
constexpr int kStitchGroupHeight = 100;
constexpr int kOuterGroupHeight = 160;
constexpr int kPocketGroupHeight = 138;
constexpr int kFingerGroupHeight = 80;
constexpr int kJigBoxWidth = 80;
constexpr int kOuterWarnHeight = 56;

QString q(const std::string& s)
{
  return QString::fromStdString(s);
}

template <class T> T* named(T* widget, const char* name)
{
  widget->setObjectName(name);
  return widget;
}

QGroupBox* group(const char* name, const QString& title)
{
  return named(new QGroupBox(title), name);
}

// Mouse events over a caption pass to the widget beneath it.
QLabel* label(const char* name, const QString& text)
{
  auto* l = named(new QLabel(text), name);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

// The value a box shows, also while its text is still being typed.
double liveValue(const TNumberBox& box)
{
  // Only the box with the focus can hold unfinished text; its number is limited to the box's
  // range, so 50 typed into a box of 1 to 20 counts as 20. Text that is no number falls back to
  // the box's value.
  if (box.hasFocus()) {
    if (const std::optional<double> typed = readBoxNumber(box.text().toStdString()))
      return std::clamp(*typed, box.Min(), box.Max());
  }
  return box.Value();
}

// The text of a translation with "%d" replaced by the number.
QString withNumber(QString text, int n)
{
  // A translation without the placeholder comes back unchanged, simply without the number.
  return text.replace("%d", QString::number(n));
}

// "STL files (*.stl)|*.stl" as Qt writes a filter.
QString qtFilter(const QString& filter)
{
  // "STL|*.stl" becomes "STL (*.stl)". A name that already has a parenthesis is taken alone, since
  // it states its pattern itself; text without a bar passes through.
  const int bar = filter.indexOf('|');
  if (bar < 0) return filter;
  const QString name = filter.left(bar), pattern = filter.mid(bar + 1);
  return name.contains('(') ? name : name + " (" + pattern + ")";
}

// The colour box shows its colour.
void paintSwatch(QPushButton& button, uint32_t color)
{
  // HexArgb keeps the alpha value in the colour's name, so a translucent colour is not shown as an
  // opaque one.
  button.setStyleSheet(QString("background-color: %1").arg(QColor::fromRgba(color).name(QColor::HexArgb)));
}

} // namespace

TfrmSTLExportOptions::TfrmSTLExportOptions(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmSTLExportOptions");
  setWindowTitle("STL Export Options");
  // The order is fixed: BuildJigControls adds to the left panel and the group column that
  // buildPatternControls creates.
  buildPatternControls();
  BuildJigControls();
  resize(1100, 700); // fits a 1366 × 768 screen with its title bar
  // The worker starts last, when every control exists. Its callback does not touch the controls
  // but queues showBuiltModel for the dialog's own thread; with the dialog as context object, Qt
  // drops a call still waiting when the dialog goes.
  m_worker = std::make_unique<StlRebuildWorker>([this] {
    QMetaObject::invokeMethod(
        this, [this] { showBuiltModel(); }, Qt::QueuedConnection);
  });
}

TfrmSTLExportOptions::~TfrmSTLExportOptions()
{
  // The rebuild under way is given up before anything it reports to goes.
  m_worker.reset();
  // The controls go after this part of the dialog: a box that loses the focus as it goes must
  // not call back into it.
  for (TNumberBox* b : findChildren<TNumberBox*>()) {
    b->setOnChange({});
    b->setOnChangeTracking({});
  }
  // This covers the signal lambdas, which were connected with the dialog as receiver. The number
  // boxes' callbacks are plain functions and not connections, hence the separate clearing above.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  m_preview->setOnCameraChanged({});
}

// Sets up a box and ties it to one of two handlers. Jig boxes pass themselves on, so that
// JigOptionChange can tell who changed; pattern boxes go to OptionChange. Both report while the
// user is typing and again when the value changes.
TNumberBox* TfrmSTLExportOptions::SetupNumberBox(TNumberBox* box, const TSTLBoxRange& range, bool jig)
{
  box->setDecimalDigits(1);
  box->setRange(range.Min, range.Max);
  box->setVertIncrement(0);
  box->setHorzIncrement(0);
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (jig) {
    box->setFixedWidth(kJigBoxWidth);
    auto handler = [this](TNumberBox& b) { JigOptionChange(&b); };
    box->setOnChange(handler);
    box->setOnChangeTracking(handler);
  } else {
    auto handler = [this](TNumberBox&) { OptionChange(); };
    // The number of decimals is chosen anew only here and not in the tracking handler, so it does
    // not change in the middle of typing.
    box->setOnChange([this](TNumberBox&) {
      ShowPatternDecimals();
      OptionChange();
    });
    box->setOnChangeTracking(handler);
  }
  return box;
}

void TfrmSTLExportOptions::buildPatternControls()
{
  auto box = [](const char* name) { return named(new TNumberBox, name); };
  gbThickness = group("gbThickness", "Thickness");
  // The ranges given here are in millimetres; LoadSettings replaces those of the pattern's lengths
  // with ranges in the display unit.
  nbThickness = SetupNumberBox(box("nbThickness"), stlbox::Thickness, false);
  {
    auto* l = new QHBoxLayout(gbThickness);
    l->addWidget(label("lblThickness", "Thickness:"));
    l->addWidget(nbThickness);
    l->addStretch();
  }

  gbEdge = group("gbEdge", "Edge processing (beta)");
  cmbEdgeTopMode = named(new QComboBox, "cmbEdgeTopMode");
  cmbEdgeBottomMode = named(new QComboBox, "cmbEdgeBottomMode");
  for (QComboBox* c : {cmbEdgeTopMode, cmbEdgeBottomMode}) {
    c->addItems({"None", "Chamfer (45\u00B0)", "Fillet (R)"});
    // This signal also fires when code changes the index, so setOptions relies on m_loading and
    // the refill of the items on a signal blocker.
    connect(c, &QComboBox::currentIndexChanged, this, [this] { OptionChange(); });
  }
  nbEdgeTopSize = SetupNumberBox(box("nbEdgeTopSize"), stlbox::EdgeSize, false);
  nbEdgeBottomSize = SetupNumberBox(box("nbEdgeBottomSize"), stlbox::EdgeSize, false);
  nbFilletSteps = SetupNumberBox(box("nbFilletSteps"), stlbox::FilletSteps, false);
  // SetupNumberBox gave the box one decimal, but a number of steps is whole.
  nbFilletSteps->setDecimalDigits(0);
  {
    auto* g = new QGridLayout(gbEdge);
    g->addWidget(label("lblEdgeTop", "Top edge:"), 0, 0);
    g->addWidget(cmbEdgeTopMode, 0, 1);
    g->addWidget(label("lblEdgeTopSize", "Size:"), 0, 2);
    g->addWidget(nbEdgeTopSize, 0, 3);
    g->addWidget(label("lblEdgeBottom", "Bottom edge:"), 1, 0);
    g->addWidget(cmbEdgeBottomMode, 1, 1);
    g->addWidget(label("lblEdgeBottomSize", "Size:"), 1, 2);
    g->addWidget(nbEdgeBottomSize, 1, 3);
    g->addWidget(label("lblFilletSteps", "Fillet steps:"), 2, 0);
    g->addWidget(nbFilletSteps, 2, 1);
  }

  gbStitch = group("gbStitch", "Stitch holes");
  gbStitch->setFixedHeight(kStitchGroupHeight);
  rbStitchRound = named(new QRadioButton("Convert to round"), "rbStitchRound");
  rbStitchOriginal = named(new QRadioButton("Keep original shape"), "rbStitchOriginal");
  nbStitchDiameter = SetupNumberBox(box("nbStitchDiameter"), stlbox::StitchDiameter, false);
  {
    auto* g = new QGridLayout(gbStitch);
    g->addWidget(rbStitchRound, 0, 0);
    g->addWidget(label("lblStitchDiameter", "Diameter:"), 0, 1);
    g->addWidget(nbStitchDiameter, 0, 2);
    g->addWidget(rbStitchOriginal, 1, 0);
  }
  // Switching one radio on switches the other off, and both emit toggled. Reacting only to the one
  // switched on gives one rebuild per click.
  for (QRadioButton* r : {rbStitchRound, rbStitchOriginal})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) rbStitchRoundChange();
    });

  gbStitchSizes = group("gbStitchSizes", "Original-shape sizes");
  nbDiamondL = SetupNumberBox(box("nbDiamondL"), stlbox::RhombusLength, false);
  nbDiamondW = SetupNumberBox(box("nbDiamondW"), stlbox::RhombusWidth, false);
  nbEuropeanL = SetupNumberBox(box("nbEuropeanL"), stlbox::RhombusLength, false);
  nbEuropeanW = SetupNumberBox(box("nbEuropeanW"), stlbox::RhombusWidth, false);
  nbFlatL = SetupNumberBox(box("nbFlatL"), stlbox::RhombusLength, false);
  nbFlatW = SetupNumberBox(box("nbFlatW"), stlbox::RhombusWidth, false);
  {
    auto* g = new QGridLayout(gbStitchSizes);
    g->addWidget(label("lblDiamond", "Diamond (L \u00D7 W):"), 0, 0);
    g->addWidget(nbDiamondL, 0, 1);
    g->addWidget(nbDiamondW, 0, 2);
    g->addWidget(label("lblEuropean", "European (L \u00D7 W):"), 1, 0);
    g->addWidget(nbEuropeanL, 1, 1);
    g->addWidget(nbEuropeanW, 1, 2);
    g->addWidget(label("lblFlat", "Flat (L \u00D7 W):"), 2, 0);
    g->addWidget(nbFlatL, 2, 1);
    g->addWidget(nbFlatW, 2, 2);
  }

  gbTextEngrave = group("gbTextEngrave", "Text engrave");
  rbEngraveNone = named(new QRadioButton("No engrave"), "rbEngraveNone");
  rbEngraveTop = named(new QRadioButton("On top face"), "rbEngraveTop");
  rbEngraveBottom = named(new QRadioButton("On bottom face"), "rbEngraveBottom");
  chkMultiColor = named(new QCheckBox("Multi-color print (instead of engrave)"), "chkMultiColor");
  nbEngraveDepth = SetupNumberBox(box("nbEngraveDepth"), stlbox::EngraveDepth, false);
  {
    auto* g = new QGridLayout(gbTextEngrave);
    g->addWidget(rbEngraveNone, 0, 0);
    g->addWidget(rbEngraveTop, 0, 1);
    g->addWidget(rbEngraveBottom, 0, 2);
    g->addWidget(chkMultiColor, 1, 0, 1, 2);
    g->addWidget(label("lblEngraveDepth", "Depth"), 2, 0);
    g->addWidget(nbEngraveDepth, 2, 1);
  }
  // The three buttons exclude each other through their common parent, and again only the one
  // switched on reports.
  for (QRadioButton* r : {rbEngraveNone, rbEngraveTop, rbEngraveBottom})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) OptionChange();
    });
  connect(chkMultiColor, &QCheckBox::toggled, this, [this] { OptionChange(); });

  gbMaterialColor = group("gbMaterialColor", "Material / Color");
  ColorPanel1 = named(new QFrame, "ColorPanel1");
  cbColor = named(new QPushButton, "cbColor");
  cbColor->setFixedSize(64, 22);
  {
    auto* l = new QHBoxLayout(ColorPanel1);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cbColor);
  }
  connect(cbColor, &QPushButton::clicked, this, [this] {
    const QColor picked =
        QColorDialog::getColor(QColor::fromRgba(m_color), this, QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled colour dialog returns an invalid colour, and the present one stays.
    if (picked.isValid()) setColor(picked.rgba());
  });
  cmbMaterial = named(new QComboBox, "cmbMaterial");
  cmbMaterial->addItems(
      {"Leather (brown)", "Leather (black)", "Acrylic (glossy)", "Acrylic (clear)", "Metallic", "Matte"});
  // Unlike currentIndexChanged, activated fires only for a choice by the user. Restoring a saved
  // preset therefore does not replace the saved colour with the preset's own.
  connect(cmbMaterial, &QComboBox::activated, this, [this] { MaterialPresetChange(); });
  {
    auto* g = new QGridLayout(gbMaterialColor);
    g->addWidget(label("lblColor", "Color:"), 0, 0);
    g->addWidget(ColorPanel1, 0, 1);
    g->addWidget(label("lblMaterial", "Material:"), 1, 0);
    g->addWidget(cmbMaterial, 1, 1);
  }

  m_preview = new StlPreviewView;
  m_preview->setOnCameraChanged([this] { updateStatus(); });
  lblViewHint = label("lblViewHint", "Drag: rotate / Right-drag: pan / Wheel: zoom");
  lblStatus = named(new QLabel, "lblStatus");
  lblStatus->setWordWrap(true);
  // Room for the two lines the model's status takes beside the view, from the start: a status
  // that wraps does not shrink the view whose size it states. A word longer than the view is
  // wide (the depth of an empty mesh) is cut rather than widening the dialog.
  lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().lineSpacing());
  lblStatus->setMinimumWidth(1);
  btnOK = named(new QPushButton(kSaveCaption), "btnOK");
  btnCancel = named(new QPushButton("Cancel"), "btnCancel");
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* right = new QVBoxLayout;
  right->addWidget(m_preview, 1);
  right->addWidget(lblViewHint);
  right->addWidget(lblStatus);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  right->addLayout(buttons);

  auto* left = named(new QWidget, "lytLeft");
  left->setFixedWidth(kLeftWidth);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = named(new QScrollArea, "sbOptions");
  scroll->setWidgetResizable(true);
  // The groups follow the panel's width; only the height scrolls.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = new QWidget;
  m_groups = new QVBoxLayout(column);
  m_groups->setContentsMargins(10, 0, 10, 0);
  m_groups->setSpacing(6);
  // The stretch stays the last item of the column and pushes the groups to the top. Inserting at
  // count() - 1 therefore places a group above it.
  m_groups->addStretch();
  scroll->setWidget(column);
  leftLayout->addWidget(scroll, 1);

  auto* main = new QHBoxLayout(this);
  main->addWidget(left);
  main->addLayout(right, 1);
}

void TfrmSTLExportOptions::BuildJigControls()
{
  // Finds the panel by its object name and relies on its layout being the QVBoxLayout made in
  // buildPatternControls. Renaming the panel or giving it another layout type breaks this line.
  auto* leftLayout = static_cast<QVBoxLayout*>(findChild<QWidget*>("lytLeft")->layout());
  FTplToggleGroup = group("FTplToggleGroup", "Mode");
  FTplToggleGroup->setMinimumHeight(kModeGroupHeight);
  rbModePattern = named(new QRadioButton("3D Pattern"), "rbModePattern");
  rbModeJig = named(new QRadioButton("Positioning Jig"), "rbModeJig");
  // Pattern mode is set before the signals are connected further down, so nothing reacts to it
  // yet.
  rbModePattern->setChecked(true);
  {
    auto* l = new QHBoxLayout(FTplToggleGroup);
    l->addWidget(rbModePattern);
    l->addWidget(rbModeJig);
    l->addStretch();
    auto* modes = new QButtonGroup(FTplToggleGroup);
    modes->addButton(rbModePattern);
    modes->addButton(rbModeJig);
  }
  auto* toggleHost = new QWidget;
  auto* toggleLayout = new QVBoxLayout(toggleHost);
  toggleLayout->setContentsMargins(10, 6, 10, 6);
  toggleLayout->addWidget(FTplToggleGroup);
  // Index 0 puts the mode choice above the scroll area, so it stays in sight while the options
  // scroll.
  leftLayout->insertWidget(0, toggleHost);

  // The handlers are attached before the value is set, and a call to JigOptionChange reads
  // rbModeJig. The mode buttons therefore have to exist before the first jig box is made.
  auto jigBox = [this](const char* name, const TSTLBoxRange& range, double value) {
    TNumberBox* b = SetupNumberBox(named(new TNumberBox, name), range, true);
    b->setValue(value);
    return b;
  };
  gbTplOuter = group("gbTplOuter", "Outer Shape");
  gbTplOuter->setMinimumHeight(kOuterGroupHeight);
  rbTplOuterRectMargin = named(new QRadioButton("Rectangle (BBox + margin)"), "rbTplOuterRectMargin");
  rbTplOuterRectExplicit = named(new QRadioButton("Rectangle (W \u00D7 H specified)"), "rbTplOuterRectExplicit");
  rbTplOuterPattern = named(new QRadioButton("Pattern offset"), "rbTplOuterPattern");
  rbTplOuterRectMargin->setChecked(true);
  lblTplOuterMargin = label("lblTplOuterMargin", "Margin/Offset (mm):");
  nbTplOuterMargin = jigBox("nbTplOuterMargin", stlbox::OuterMargin, 5);
  lblTplOuterW = label("lblTplOuterW", "Width (mm):");
  nbTplOuterW = jigBox("nbTplOuterW", stlbox::OuterSize, 100);
  lblTplOuterH = label("lblTplOuterH", "Height (mm):");
  nbTplOuterH = jigBox("nbTplOuterH", stlbox::OuterSize, 100);
  lblTplOuterWarn = named(new QLabel("Note: With Pattern offset mode, choose a margin that does NOT match\n"
                                     "a concave depth in the pattern (e.g. bezier curves). A matching value\n"
                                     "causes offset arcs to intersect and produces tiny burrs."),
                          "lblTplOuterWarn");
  lblTplOuterWarn->setWordWrap(true);
  lblTplOuterWarn->setStyleSheet("color: #ff8c00");
  lblTplOuterWarn->setMinimumHeight(kOuterWarnHeight);
  {
    // Each box beside the ways of shaping the block that read it: the margin rectangle and the
    // pattern offset share the margin, the explicit rectangle has its width and height.
    auto* g = new QGridLayout(gbTplOuter);
    // Makes the three outer shapes exclusive explicitly, whatever their places in the grid.
    auto* outer = new QButtonGroup(gbTplOuter);
    for (QRadioButton* radio : {rbTplOuterRectMargin, rbTplOuterPattern, rbTplOuterRectExplicit})
      outer->addButton(radio);
    g->addWidget(rbTplOuterRectMargin, 0, 0);
    g->addWidget(rbTplOuterPattern, 1, 0);
    g->addWidget(lblTplOuterMargin, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(nbTplOuterMargin, 0, 2, 2, 1, Qt::AlignVCenter);
    g->addWidget(rbTplOuterRectExplicit, 2, 0);
    g->addWidget(lblTplOuterW, 2, 1, Qt::AlignRight);
    g->addWidget(nbTplOuterW, 2, 2);
    g->addWidget(lblTplOuterH, 3, 1, Qt::AlignRight);
    g->addWidget(nbTplOuterH, 3, 2);
    const int row = 4;
    g->setColumnStretch(0, 1);
    g->addWidget(lblTplOuterWarn, row, 0, 1, 3);
  }

  gbTplPocket = group("gbTplPocket", "Pocket");
  gbTplPocket->setMinimumHeight(kPocketGroupHeight);
  lblTplTotalHeight = label("lblTplTotalHeight", "Total height (mm):");
  nbTplTotalHeight = jigBox("nbTplTotalHeight", stlbox::TotalHeight, 5);
  lblTplPocketGap = label("lblTplPocketGap", "Gap (clearance, mm):");
  nbTplPocketGap = jigBox("nbTplPocketGap", stlbox::PocketGap, 0.2);
  lblTplPocketDepth = label("lblTplPocketDepth", "Pocket depth (mm, =height for through):");
  nbTplPocketDepth = jigBox("nbTplPocketDepth", stlbox::PocketDepth, 5);
  chkTplKeepNested = named(new QCheckBox("Keep nested contours as holes (5-yen / donut style)"), "chkTplKeepNested");
  {
    auto* g = new QGridLayout(gbTplPocket);
    g->addWidget(lblTplTotalHeight, 0, 0);
    g->addWidget(nbTplTotalHeight, 0, 1);
    g->addWidget(lblTplPocketGap, 1, 0);
    g->addWidget(nbTplPocketGap, 1, 1);
    g->addWidget(lblTplPocketDepth, 2, 0);
    g->addWidget(nbTplPocketDepth, 2, 1);
    g->addWidget(chkTplKeepNested, 3, 0, 1, 2);
  }

  gbTplFinger = group("gbTplFinger", "Finger hole (through bottom slab in blind mode)");
  gbTplFinger->setMinimumHeight(kFingerGroupHeight);
  chkTplFingerCentroid = named(new QCheckBox("Place at pocket centroid"), "chkTplFingerCentroid");
  chkTplFingerCentroid->setChecked(true);
  lblTplFingerDiameter = label("lblTplFingerDiameter", "Diameter (mm):");
  nbTplFingerDiameter = jigBox("nbTplFingerDiameter", stlbox::FingerDiameter, 8);
  {
    auto* g = new QGridLayout(gbTplFinger);
    g->addWidget(chkTplFingerCentroid, 0, 0, 1, 2);
    g->addWidget(lblTplFingerDiameter, 1, 0);
    g->addWidget(nbTplFingerDiameter, 1, 1);
  }

  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{rbModePattern, rbModeJig, rbTplOuterRectMargin, rbTplOuterRectExplicit,
                                               rbTplOuterPattern, chkTplKeepNested, chkTplFingerCentroid})
    connect(b, &QAbstractButton::toggled, this, [this, b](bool on) {
      // Of a radio pair only the one switched on reports.
      if (on || qobject_cast<QCheckBox*>(b)) JigOptionChange(b);
    });

  // Every group enters the column once; UpdateModeVisibility later changes their order and shows
  // the ones the mode needs.
  for (QGroupBox* g : {gbThickness, gbEdge, gbStitch, gbStitchSizes, gbTplOuter, gbTplPocket, gbTplFinger,
                       gbTextEngrave, gbMaterialColor})
    m_groups->insertWidget(m_groups->count() - 1, g);
  // The dialog starts in pattern mode, so the jig's groups are hidden until the mode changes.
  for (QGroupBox* g : {gbTplOuter, gbTplPocket, gbTplFinger}) g->hide();
}

// The table is kept by pointer and has to outlive its use here. Only the session's warning changes
// at once; the controls take the new language the next time the dialog is shown.
void TfrmSTLExportOptions::setMultiLang(const TMultiLang* table, const std::string& langId)
{
  m_multiLang = table;
  m_langId = langId;
  if (m_session) m_session->warning().setText(messageText("stl_msg_open_shape_warning").toStdString());
}

// Starts a new export: replaces the session, and with it the model, by one for the given shapes.
// Call it before showing the dialog, since showEvent loads the settings in the unit stored here.
void TfrmSTLExportOptions::SetupForExport(const std::vector<const TSK_Path*>& selection, std::vector<int32_t> groupIds,
                                          TUnitMode unit)
{
  m_selection = selection;
  m_groupIds = std::move(groupIds);
  m_unit = unit;
  // The rebuild under way belongs to the former selection, so it is cancelled before its session
  // is replaced.
  m_worker->cancel();
  m_preview->setBusy(false);
  m_session = std::make_unique<StlExportSession>(m_selection, m_groupIds, m_unit);
  // The warning is part of the session, so each new session needs its text and its hook again.
  m_session->warning().setText(messageText("stl_msg_open_shape_warning").toStdString());
  m_session->warning().setHook([this](const std::string& text) { showMessage(q(text), true); });
}

// An empty result means there is no table, or none of its text for the key; ApplyTranslations then
// keeps the caption a control already has.
QString TfrmSTLExportOptions::Tr(const char* key) const
{
  if (!m_multiLang) return {};
  return q(m_multiLang->getTranslation(m_langId, key));
}

// Unlike Tr, this falls back to a built-in phrase when no table is set, so a message does not come
// out blank for want of one.
QString TfrmSTLExportOptions::messageText(const char* key) const
{
  return m_multiLang ? q(m_multiLang->getMessage(m_langId, key)) : q(std::string(builtInPhrase(m_langId, key)));
}

void TfrmSTLExportOptions::ApplyTranslations()
{
  const QString save = Tr("stl_btn_save");
  btnOK->setText(save.isEmpty() ? QString(kSaveCaption) : save);
  // Without a table the built-in captions stay. Going on would refill the combo boxes with empty
  // items.
  if (!m_multiLang) return;
  // Controls whose name is a key take its text; the Save button keeps its own.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w == btnOK || w->objectName().isEmpty()) continue;
    // The object name doubles as the translation key, so renaming a control also cuts it off from
    // its translation.
    const QString text = Tr(w->objectName().toUtf8().constData());
    if (text.isEmpty()) continue;
    if (auto* g = qobject_cast<QGroupBox*>(w))
      g->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b != cbColor)
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w); l && l != lblStatus)
      l->setText(text);
  }
  const QString title = Tr("frmSTLExportOptions");
  if (!title.isEmpty()) setWindowTitle(title);

  // Replaces the items but keeps the chosen index, with signals blocked because clearing and
  // choosing again would look like two changes by the user. The new items must keep the old order,
  // since the options store the index and not the text.
  auto refill = [](QComboBox* c, const QStringList& items) {
    const QSignalBlocker block(c);
    const int index = c->currentIndex();
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(index);
  };
  const QStringList edges{Tr("edge_none"), Tr("edge_chamfer"), Tr("edge_fillet")};
  refill(cmbEdgeTopMode, edges);
  refill(cmbEdgeBottomMode, edges);
  refill(cmbMaterial, {Tr("mat_leather_brown"), Tr("mat_leather_black"), Tr("mat_acrylic_glossy"),
                       Tr("mat_acrylic_clear"), Tr("mat_metal"), Tr("mat_matte")});
  // The jig's controls have keys that differ from their object names, so they need this table. It
  // runs after the pass by name and has the last word.
  const std::pair<QWidget*, const char*> jig[] = {
      {FTplToggleGroup, "jig_mode_group"},
      {rbModePattern, "jig_mode_pattern"},
      {rbModeJig, "jig_mode_jig"},
      {gbTplOuter, "jig_outer_group"},
      {rbTplOuterRectMargin, "jig_outer_rectmargin"},
      {rbTplOuterRectExplicit, "jig_outer_rectexplicit"},
      {rbTplOuterPattern, "jig_outer_pattern"},
      {lblTplOuterMargin, "jig_outer_margin"},
      {lblTplOuterW, "jig_outer_w"},
      {lblTplOuterH, "jig_outer_h"},
      {lblTplOuterWarn, "jig_outer_warn"},
      {gbTplPocket, "jig_pocket_group"},
      {lblTplTotalHeight, "jig_total_height"},
      {lblTplPocketGap, "jig_pocket_gap"},
      {lblTplPocketDepth, "jig_pocket_depth"},
      {chkTplKeepNested, "jig_keep_nested"},
      {gbTplFinger, "jig_finger_group"},
      {chkTplFingerCentroid, "jig_finger_centroid"},
      {lblTplFingerDiameter, "jig_finger_diameter"},
  };
  for (const auto& [w, key] : jig) {
    const QString text = Tr(key);
    if (text.isEmpty()) continue;
    if (auto* g = qobject_cast<QGroupBox*>(w))
      g->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(text);
  }
}

// Takes a snapshot of all controls as plain values that can go to the worker or to a save. Numbers
// are read live, so a value still being typed already counts.
TSTLExportOptions TfrmSTLExportOptions::options() const
{
  TSTLExportOptions o;
  o.Thickness = liveValue(*nbThickness);
  o.EdgeTopMode = cmbEdgeTopMode->currentIndex();
  o.EdgeTopSize = liveValue(*nbEdgeTopSize);
  o.EdgeBottomMode = cmbEdgeBottomMode->currentIndex();
  o.EdgeBottomSize = liveValue(*nbEdgeBottomSize);
  // The box holds a double; rounding instead of cutting keeps a value just under a whole step from
  // losing one.
  o.FilletSteps = int(std::lround(liveValue(*nbFilletSteps)));
  o.StitchAsRound = rbStitchRound->isChecked();
  o.StitchDiameter = liveValue(*nbStitchDiameter);
  o.DiamondL = liveValue(*nbDiamondL);
  o.DiamondW = liveValue(*nbDiamondW);
  o.EuropeanL = liveValue(*nbEuropeanL);
  o.EuropeanW = liveValue(*nbEuropeanW);
  o.FlatL = liveValue(*nbFlatL);
  o.FlatW = liveValue(*nbFlatW);
  o.Color = m_color;
  o.MaterialPreset = cmbMaterial->currentIndex();
  // If neither of the two tested buttons is on, the answer is None, so the third needs no test.
  // The outer shape below is read the same way, with omRectMargin as the remainder.
  o.EngraveSide = rbEngraveTop->isChecked()      ? TSTLEngraveSide::Top
                  : rbEngraveBottom->isChecked() ? TSTLEngraveSide::Bottom
                                                 : TSTLEngraveSide::None;
  o.MultiColorPrint = chkMultiColor->isChecked();
  o.EngraveDepth = liveValue(*nbEngraveDepth);
  // The pattern's lengths are in the display unit, so the unit has to travel with them.
  o.PatternUnit = m_unit;
  o.TemplateMode = rbModeJig->isChecked();
  o.OuterMode = rbTplOuterRectExplicit->isChecked() ? TSTLTemplateOuterMode::omRectExplicit
                : rbTplOuterPattern->isChecked()    ? TSTLTemplateOuterMode::omPatternOffset
                                                    : TSTLTemplateOuterMode::omRectMargin;
  o.OuterMargin = liveValue(*nbTplOuterMargin);
  o.OuterWidth = liveValue(*nbTplOuterW);
  o.OuterHeight = liveValue(*nbTplOuterH);
  o.TotalHeight = liveValue(*nbTplTotalHeight);
  o.PocketGap = liveValue(*nbTplPocketGap);
  o.PocketDepth = liveValue(*nbTplPocketDepth);
  o.FingerAtCentroid = chkTplFingerCentroid->isChecked();
  o.FingerDiameter = liveValue(*nbTplFingerDiameter);
  o.KeepNestedContours = chkTplKeepNested->isChecked();
  return o;
}

// The counterpart of options(): fills the controls without starting a rebuild. It repaints the
// swatch but does not give the preview its material; showEvent does that with ApplyMaterial.
void TfrmSTLExportOptions::setOptions(const TSTLExportOptions& o)
{
  // The former state is kept and put back at the end instead of plain false. showEvent calls this
  // with loading already on and still has controls to change afterwards.
  const bool wasLoading = m_loading;
  m_loading = true;
  nbThickness->setValue(o.Thickness);
  cmbEdgeTopMode->setCurrentIndex(o.EdgeTopMode);
  nbEdgeTopSize->setValue(o.EdgeTopSize);
  cmbEdgeBottomMode->setCurrentIndex(o.EdgeBottomMode);
  nbEdgeBottomSize->setValue(o.EdgeBottomSize);
  nbFilletSteps->setValue(o.FilletSteps);
  rbStitchRound->setChecked(o.StitchAsRound);
  // Both buttons of a pair are set, so the result does not depend on which one was on before.
  rbStitchOriginal->setChecked(!o.StitchAsRound);
  nbStitchDiameter->setValue(o.StitchDiameter);
  nbDiamondL->setValue(o.DiamondL);
  nbDiamondW->setValue(o.DiamondW);
  nbEuropeanL->setValue(o.EuropeanL);
  nbEuropeanW->setValue(o.EuropeanW);
  nbFlatL->setValue(o.FlatL);
  nbFlatW->setValue(o.FlatW);
  m_color = o.Color;
  cmbMaterial->setCurrentIndex(o.MaterialPreset);
  rbEngraveTop->setChecked(o.EngraveSide == TSTLEngraveSide::Top);
  rbEngraveBottom->setChecked(o.EngraveSide == TSTLEngraveSide::Bottom);
  rbEngraveNone->setChecked(o.EngraveSide == TSTLEngraveSide::None);
  chkMultiColor->setChecked(o.MultiColorPrint);
  nbEngraveDepth->setValue(o.EngraveDepth);
  rbModeJig->setChecked(o.TemplateMode);
  rbModePattern->setChecked(!o.TemplateMode);
  rbTplOuterRectExplicit->setChecked(o.OuterMode == TSTLTemplateOuterMode::omRectExplicit);
  rbTplOuterPattern->setChecked(o.OuterMode == TSTLTemplateOuterMode::omPatternOffset);
  rbTplOuterRectMargin->setChecked(o.OuterMode == TSTLTemplateOuterMode::omRectMargin);
  nbTplOuterMargin->setValue(o.OuterMargin);
  nbTplOuterW->setValue(o.OuterWidth);
  nbTplOuterH->setValue(o.OuterHeight);
  nbTplTotalHeight->setValue(o.TotalHeight);
  nbTplPocketGap->setValue(o.PocketGap);
  nbTplPocketDepth->setValue(o.PocketDepth);
  chkTplFingerCentroid->setChecked(o.FingerAtCentroid);
  nbTplFingerDiameter->setValue(o.FingerDiameter);
  chkTplKeepNested->setChecked(o.KeepNestedContours);
  m_loading = wasLoading;
  paintSwatch(*cbColor, m_color);
}

TSTLEdgeMode TfrmSTLExportOptions::GetTopEdgeMode() const
{
  return ComboIndexToEdgeMode(cmbEdgeTopMode->currentIndex());
}

TSTLEdgeMode TfrmSTLExportOptions::GetBottomEdgeMode() const
{
  return ComboIndexToEdgeMode(cmbEdgeBottomMode->currentIndex());
}

// Pairs the pattern's length boxes with their ranges in millimetres. The fillet steps are missing
// because they are a count, the jig's boxes because they stay in millimetres. A new length box
// belongs in this list, or it would not follow the display unit.
std::vector<std::pair<TNumberBox*, const TSTLBoxRange&>> TfrmSTLExportOptions::patternLengthBoxes() const
{
  return {{nbThickness, stlbox::Thickness},      {nbEdgeTopSize, stlbox::EdgeSize},
          {nbEdgeBottomSize, stlbox::EdgeSize},  {nbStitchDiameter, stlbox::StitchDiameter},
          {nbDiamondL, stlbox::RhombusLength},   {nbDiamondW, stlbox::RhombusWidth},
          {nbEuropeanL, stlbox::RhombusLength},  {nbEuropeanW, stlbox::RhombusWidth},
          {nbFlatL, stlbox::RhombusLength},      {nbFlatW, stlbox::RhombusWidth},
          {nbEngraveDepth, stlbox::EngraveDepth}};
}

void TfrmSTLExportOptions::ShowPatternDecimals()
{
  for (const auto& [box, mm] : patternLengthBoxes()) box->setDecimalDigits(PatternBoxDecimals(m_unit, box->Value()));
}

void TfrmSTLExportOptions::LoadSettings()
{
  // The pattern boxes show the display unit, their limits too, with the decimals each value
  // needs.
  for (const auto& [box, mm] : patternLengthBoxes()) {
    const TSTLBoxRange range = PatternBoxRange(mm, m_unit);
    // The limits change to the display unit before setOptions fills in values of that unit. The
    // decimals come last because they depend on the loaded values.
    box->setRange(range.Min, range.Max);
  }
  setOptions(LoadSTLExportOptions(STLExportSettingsFileName(), m_unit));
  ShowPatternDecimals();
}

void TfrmSTLExportOptions::SaveSettings()
{
  try {
    SaveSTLExportOptions(STLExportSettingsFileName(), options());
  } catch (const std::exception&) {
    // The options are a convenience: a settings folder that cannot be written loses them
    // quietly, as every other settings file does.
  }
}

void TfrmSTLExportOptions::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, as when a minimised window is restored.
  // Loading the settings then would throw away what the user has changed since.
  if (event->spontaneous()) return;
  // The first model built in this showing frames the camera again.
  m_initialFrameDone = false;
  if (m_session) m_session->warning().reset();
  // While the controls are filled their handlers hold back. The flag is cleared before
  // UpdateModeVisibility, which then starts a single rebuild with everything in place.
  m_loading = true;
  LoadSettings();
  ApplyTranslations();
  UpdateStitchSizesEnabled();
  ApplyMaterial();
  m_loading = false;
  UpdateModeVisibility();
}

// accept() and reject() both end here, so the options are remembered after Cancel as well. A
// rebuild still running has no one left to show it to and is cancelled first.
void TfrmSTLExportOptions::done(int result)
{
  m_worker->cancel();
  m_preview->setBusy(false);
  SaveSettings();
  QDialog::done(result);
}

void TfrmSTLExportOptions::UpdateStitchSizesEnabled()
{
  gbStitchSizes->setEnabled(rbStitchOriginal->isChecked());
}

void TfrmSTLExportOptions::UpdateModeVisibility()
{
  // Painting is off while groups are taken out and put back, so the column does not flicker
  // through the states in between.
  setUpdatesEnabled(false);
  const std::vector<QGroupBox*> all{gbThickness, gbEdge,      gbStitch,      gbStitchSizes,  gbTplOuter,
                                    gbTplPocket, gbTplFinger, gbTextEngrave, gbMaterialColor};
  for (QGroupBox* g : all) {
    g->hide();
    m_groups->removeWidget(g);
  }
  const std::vector<QGroupBox*> shown =
      rbModeJig->isChecked()
          ? std::vector<QGroupBox*>{gbTplOuter, gbTplPocket, gbTplFinger, gbTextEngrave, gbMaterialColor}
          : std::vector<QGroupBox*>{gbThickness, gbEdge, gbStitch, gbStitchSizes, gbTextEngrave, gbMaterialColor};
  // Hidden groups stay in the layout, between the shown ones and the stretch. In jig mode the four
  // groups that only the pattern uses go in first; the five shown ones then take places 0 to 4 and
  // push them down.
  for (QGroupBox* g : all)
    if (std::find(shown.begin(), shown.end(), g) == shown.end()) m_groups->insertWidget(m_groups->count() - 1, g);
  for (size_t i = 0; i < shown.size(); ++i) {
    m_groups->insertWidget(int(i), shown[i]);
    shown[i]->show();
  }
  setUpdatesEnabled(true);
  // The mode is itself an option, so a switch always needs a new model.
  RebuildPreview();
}

void TfrmSTLExportOptions::OptionChange()
{
  if (m_loading) return;
  RebuildPreview();
}

// A mode button rearranges the groups and rebuilds through UpdateModeVisibility. Other jig
// controls start a rebuild only in jig mode; a value changed before that is picked up when the
// mode is switched.
void TfrmSTLExportOptions::JigOptionChange(QObject* sender)
{
  if (m_inUpdate || m_loading) return;
  if (sender == rbModePattern || sender == rbModeJig)
    UpdateModeVisibility();
  else if (rbModeJig->isChecked())
    RebuildPreview();
}

void TfrmSTLExportOptions::rbStitchRoundChange()
{
  // Runs while loading too, so the size boxes match the button that setOptions has just switched
  // on.
  UpdateStitchSizesEnabled();
  if (m_loading) return;
  RebuildPreview();
}

void TfrmSTLExportOptions::RebuildPreview()
{
  if (m_inUpdate || !m_session) return;
  // The worker gets its own copy of the session and a snapshot of the options, so the user can go
  // on changing controls while it computes.
  m_worker->request(m_session->copyForRebuild(), options());
  m_preview->setBusy(true);
}

// Takes the worker's result into the dialog: shows any warning, adopts the session, updates the
// view and writes the status. It is called by the queued callback and directly by waitForPreview.
void TfrmSTLExportOptions::showBuiltModel()
{
  std::optional<TSTLBuiltModel> built = m_worker->take();
  m_preview->setBusy(m_worker->busy());
  // The result may already be taken: after waitForPreview the queued callback still arrives and
  // finds nothing. Only the busy mark is refreshed then.
  if (!built || !m_session) return;
  // The warning below may open a message box, which keeps processing events. The flag stops
  // controls from starting a rebuild before this result has been taken in.
  m_inUpdate = true;
  // The rebuild's own warning only noted the failure: it is shown here, once per showing.
  if (built->WantsOpenShapeWarning) m_session->warning().showOnce();
  m_session->adopt(std::move(*built->Session));
  const TSTLRebuildResult& r = built->Result;
  const bool modelBuilt = r.State == TSTLRebuildState::Built;
  // A cancelled rebuild leaves both the view and the last status as they are.
  if (r.State != TSTLRebuildState::Cancelled) {
    // A rebuild that built nothing empties the view: no earlier model stays on show as if it
    // were this one.
    m_preview->showModel(modelBuilt ? m_session->triangles() : TTriangleList(),
                         modelBuilt ? m_session->textTriangleCount() : 0, modelBuilt && !m_initialFrameDone);
    // Framing happens once per showing, so later rebuilds keep the camera where the user put it. A
    // build that fails does not use it up; the first model that succeeds is still framed.
    m_initialFrameDone = m_initialFrameDone || modelBuilt;
    ApplyMaterial();
  }
  // What was left out of the model, in the program's own words.
  QStringList notes;
  if (r.FarLeftOut > 0) notes << withNumber(messageText("stl_msg_far_left_out"), r.FarLeftOut);
  if (r.SkippedRegions > 0) notes << withNumber(messageText("stl_msg_skipped_regions"), r.SkippedRegions);
  if (r.MarksWithoutFloor) notes << messageText("stl_msg_jig_marks_through_pocket");
  switch (r.State) {
  case TSTLRebuildState::NoClosedShapes:
    m_status = messageText("stl_msg_no_closed_shapes");
    break;
  case TSTLRebuildState::TemplateFailed:
    m_status = messageText("stl_msg_template_failed");
    break;
  case TSTLRebuildState::OutOfRange:
    m_status = Tr("stl_msg_out_of_range");
    break;
  case TSTLRebuildState::Failed:
    m_status = messageText("stl_msg_preview_failed_prefix") + q(r.Message);
    break;
  case TSTLRebuildState::Cancelled:
    break;
  case TSTLRebuildState::NothingBuilt:
    // The notes on what was left out explain an empty result better than the general sentence,
    // which is used only when there are none.
    m_status = notes.isEmpty() ? messageText("stl_msg_nothing_built") : notes.join("  ");
    break;
  case TSTLRebuildState::Built:
    // Notes take the place of the view's own status line until the camera moves, when updateStatus
    // writes that line again.
    m_status = notes.isEmpty() ? q(m_preview->statusLine()) : notes.join("  ");
    break;
  }
  lblStatus->setText(m_status);
  m_inUpdate = false;
}

// Blocks under a wait cursor until the worker has finished, then takes the result at once instead
// of waiting for the queued call. On return the session holds the latest model, which is what a
// save needs.
void TfrmSTLExportOptions::waitForPreview()
{
  if (m_worker->busy()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_worker->wait();
    QApplication::restoreOverrideCursor();
  }
  showBuiltModel();
}

bool TfrmSTLExportOptions::previewBusy() const
{
  return m_worker->busy();
}

void TfrmSTLExportOptions::updateStatus()
{
  m_status = q(m_preview->statusLine());
  lblStatus->setText(m_status);
}

QString TfrmSTLExportOptions::statusText() const
{
  return lblStatus->text();
}

// The colour concerns only how the model is shown, so it goes to the preview's material and no
// rebuild is started.
void TfrmSTLExportOptions::setColor(uint32_t color)
{
  m_color = color;
  paintSwatch(*cbColor, m_color);
  ColorPanel1Click();
}

void TfrmSTLExportOptions::ApplyMaterial()
{
  m_preview->setMaterial(MaterialOf(m_color, cmbMaterial->currentIndex()));
}

void TfrmSTLExportOptions::MaterialPresetChange()
{
  const int index = cmbMaterial->currentIndex();
  // An index outside the presets, such as -1 for no choice, keeps the present colour. A valid one
  // replaces a colour the user picked before.
  if (index >= 0 && index < kSTLMaterialCount) {
    m_color = MaterialPresetOf(index).Color;
    paintSwatch(*cbColor, m_color);
  }
  ApplyMaterial();
}

void TfrmSTLExportOptions::ColorPanel1Click()
{
  ApplyMaterial();
}

void TfrmSTLExportOptions::btnOKClick()
{
  // The save writes the model of the options as they stand.
  waitForPreview();
  if (rbModeJig->isChecked())
    SaveJigSTL();
  else
    SavePatternSTL();
}

void TfrmSTLExportOptions::showMessage(const QString& text, bool error)
{
  // A handler set from outside takes the place of the message boxes, which would otherwise block
  // until they are closed.
  if (m_showMessage) {
    m_showMessage(text, error);
    return;
  }
  if (error)
    QMessageBox::warning(this, windowTitle(), text);
  else
    QMessageBox::information(this, windowTitle(), text);
}

std::optional<std::filesystem::path> TfrmSTLExportOptions::chooseFile(const QString& suggestedName,
                                                                      const QString& filter)
{
  // Here too a function set from outside replaces the dialog, and its answer is returned as it is.
  if (m_chooseFile) return m_chooseFile(suggestedName, filter);
  // Made by the first save and kept, with that save's filter.
  if (!m_saveDialog) {
    m_saveDialog = new QFileDialog(this);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: belt becomes belt.stl.
    m_saveDialog->setDefaultSuffix("stl");
    m_saveDialog->setNameFilter(qtFilter(filter));
  }
  m_saveDialog->selectFile(suggestedName);
  if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(m_saveDialog->selectedFiles().front().toStdString());
}

// Returns true when the save failed and the user has been told, so a caller just returns. An empty
// model has its own message; other failures show the error text that came with the result.
bool TfrmSTLExportOptions::reportedSaveFailure(const TSTLSaveResult& saved)
{
  if (saved.NoTriangles)
    showMessage(Tr("stl_msg_empty_model_not_saved"), true);
  else if (!saved.ok())
    showMessage(q(saved.Error), true);
  return !saved.ok();
}

void TfrmSTLExportOptions::SavePatternSTL()
{
  // Checked before a file is asked for, so the user does not choose a name for a model that does
  // not exist.
  if (!m_session || m_session->triangles().empty()) {
    showMessage(messageText("stl_msg_no_mesh_to_save"), false);
    return;
  }
  const std::optional<std::filesystem::path> file = chooseFile(QString(), "STL files (*.stl)|*.stl");
  // Cancelling the file choice leads back to the options with nothing saved.
  if (!file) return;
  const TSTLExportOptions o = options();
  const TSTLSaveResult saved = m_session->savePattern(*file, o);
  // The dialog stays open, so that the user can choose another file or other options.
  if (reportedSaveFailure(saved)) return;
  SaveSettings();
  // With two files written, the message tells the user which ones, since only one name was chosen.
  // It comes before accept(), while the dialog is still open as the message's parent.
  if (m_session->savesTwoFiles(o))
    showMessage(q(MultiColorSavedMessage(messageText("stl_msg_multicolor_saved").toStdString(), saved.Written)), false);
  accept();
}

// Runs like SavePatternSTL, but writes through saveJig and suggests a file name. The settings are
// stored by done(), which accept() leads to.
void TfrmSTLExportOptions::SaveJigSTL()
{
  if (!m_session || m_session->triangles().empty()) {
    showMessage(messageText("stl_msg_no_triangles_to_save"), false);
    return;
  }
  const std::optional<std::filesystem::path> file = chooseFile("template", "STL|*.stl");
  if (!file) return;
  const TSTLExportOptions o = options();
  const TSTLSaveResult saved = m_session->saveJig(*file, o);
  if (reportedSaveFailure(saved)) return;
  if (m_session->savesTwoFiles(o))
    showMessage(q(MultiColorSavedMessage(messageText("stl_msg_multicolor_saved").toStdString(), saved.Written)), false);
  accept();
}

} // namespace skivora::ui
