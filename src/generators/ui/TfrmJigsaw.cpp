/*
 * Collects the settings of a jigsaw puzzle and hands them over as one JigsawInputs. The
 * constructor builds the boxes with their starting values, and setUnitMode() passes the display
 * unit on to m_lengths. After the dialog is accepted, inputs() reads the widgets afresh, so
 * nothing is cached between the two. The length goes through m_lengths, which knows the unit,
 * while the counts and the seed are read directly from their boxes.
 */
#include "generators/ui/TfrmJigsaw.h"

#include "document/ui/NumberBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace skivora::ui {

TfrmJigsaw::TfrmJigsaw(QWidget* parent, TGlobalEdit* globalEdit) : QDialog(parent)
{
  setObjectName("frmJigsaw");
  setWindowTitle("JigSaw Puzzle Piece Settings");
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  column->addLayout(grid);

  nbJIGSAW_PieceLen1 = makeNumberBox(this, "nbJIGSAW_PieceLen1", 5, 1000, 2, 30);
  nbJIGSAW_NumPiecesX = makeNumberBox(this, "nbJIGSAW_NumPiecesX", 1, 50, 0, 2);
  nbJIGSAW_NumPiecesY = makeNumberBox(this, "nbJIGSAW_NumPiecesY", 1, 50, 0, 2);
  // The limits are those of int32_t, so the cast in inputs() cannot overflow.
  nbJIGSAW_RandomSeed = makeNumberBox(this, "nbJIGSAW_RandomSeed", -2147483648.0, 2147483647.0, 0, 65535);
  addRow(grid, makeLabel(this, "lblJIGSAW_Piece_Len", "JigSaw Piece Length:"), nbJIGSAW_PieceLen1);
  addRow(grid, makeLabel(this, "lblJIGSAW_Num_x", "# of pieces (horizontal):"), nbJIGSAW_NumPiecesX);
  addRow(grid, makeLabel(this, "lblJIGSAW_Num_y", "# of pieces (vertical):"), nbJIGSAW_NumPiecesY);
  addRow(grid, makeLabel(this, "lblJIGSAW_Seed", "Random Seed Value:"), nbJIGSAW_RandomSeed);
  btnJIGSAW_Random = new QPushButton("Randomize Seed", this);
  btnJIGSAW_Random->setObjectName("btnJIGSAW_Random");
  // Push buttons in a QDialog are auto-default, so Enter with the focus here would draw a new seed
  // instead of pressing OK.
  btnJIGSAW_Random->setAutoDefault(false);
  // rowCount() is the first row after those added so far, which puts the button under the seed
  // box.
  grid->addWidget(btnJIGSAW_Random, grid->rowCount(), 1);
  connect(btnJIGSAW_Random, &QPushButton::clicked, this, [this] { btnJIGSAW_RandomClick(); });

  chkJIGSAW_FlatEdge = new QCheckBox("Make the edges straight.", this);
  chkJIGSAW_FlatEdge->setObjectName("chkJIGSAW_FlatEdge");
  chkJIGSAW_FlatEdge->setChecked(true);
  chkJIGSAW_FlattenPath = new QCheckBox("Draw pieces as vector paths instead of Bezier curves.", this);
  chkJIGSAW_FlattenPath->setObjectName("chkJIGSAW_FlattenPath");
  column->addWidget(chkJIGSAW_FlatEdge);
  column->addWidget(chkJIGSAW_FlattenPath);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  column->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Needs the piece-length box to exist already, so it comes after the widgets.
  m_lengths = std::make_unique<LengthBoxes>(QList<TNumberBox*>{nbJIGSAW_PieceLen1}, globalEdit);
}

TfrmJigsaw::~TfrmJigsaw() = default;

void TfrmJigsaw::setUnitMode(const TSK_Options& options)
{
  m_lengths->setUnitMode(options);
}

JigsawInputs TfrmJigsaw::inputs() const
{
  JigsawInputs in;
  // Taken through m_lengths and not from Value(), which is in the display unit.
  in.pieceLength = float(m_lengths->mm(*nbJIGSAW_PieceLen1));
  in.across = int(std::lround(nbJIGSAW_NumPiecesX->Value()));
  in.down = int(std::lround(nbJIGSAW_NumPiecesY->Value()));
  in.seed = int32_t(std::llround(nbJIGSAW_RandomSeed->Value()));
  in.straightBorders = chkJIGSAW_FlatEdge->isChecked();
  in.asVectorPaths = chkJIGSAW_FlattenPath->isChecked();
  return in;
}

void TfrmJigsaw::btnJIGSAW_RandomClick()
{
  // The cast keeps the low 32 bits of the millisecond count, so clicks a millisecond apart pass on
  // different values.
  const auto clock = uint32_t(QDateTime::currentMSecsSinceEpoch());
  nbJIGSAW_RandomSeed->setValue(RandomJigsawSeed(clock));
}

} // namespace skivora::ui
