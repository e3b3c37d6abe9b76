#pragma once
// The jigsaw puzzle's settings ("JigSaw Puzzle Piece Settings"): the piece length in the display
// unit, the pieces across and down, the seed with a button that draws a new one, and whether the
// border is straight and the pieces are drawn as vector paths. Made once; it keeps its values.
#include "generators/Jigsaw.h"
#include "generators/ui/GeneratorDialogParts.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QPushButton;

namespace skivora::ui {

class TfrmJigsaw : public QDialog {
  Q_OBJECT
public:
  explicit TfrmJigsaw(QWidget* parent = nullptr, TGlobalEdit* globalEdit = nullptr);
  ~TfrmJigsaw() override;

  // Readies the piece-length box for the settings' unit; the counts and the seed have none.
  void setUnitMode(const TSK_Options& options);
  // The inputs in millimetres, the counts and the seed rounded.
  JigsawInputs inputs() const;
  // A new seed from the clock, of either sign.
  void btnJIGSAW_RandomClick();

  TNumberBox* nbJIGSAW_PieceLen1 = nullptr;
  TNumberBox* nbJIGSAW_NumPiecesX = nullptr;
  TNumberBox* nbJIGSAW_NumPiecesY = nullptr;
  TNumberBox* nbJIGSAW_RandomSeed = nullptr;
  QPushButton* btnJIGSAW_Random = nullptr;
  QCheckBox* chkJIGSAW_FlatEdge = nullptr;
  QCheckBox* chkJIGSAW_FlattenPath = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  std::unique_ptr<LengthBoxes> m_lengths;
};

} // namespace skivora::ui
