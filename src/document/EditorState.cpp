/*
 * Owns the editor's separate states in one block and carries out the operations that touch several
 * of them at once: start-up, deselecting, background colours and language. The constructor builds
 * the block, binds the public references to it and signs the shape-holding parts up with the
 * document's hub. The shape list itself comes later, through CreateDocument, so the operations
 * here test PathList before using it.
 */
#include "document/EditorState.h"

#include "document/BackdropState.h"
#include "document/BuiltInPrickingIrons.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "translations/ProgramMessages.h"
#include "translations/TMultiLang.h"

#include <random>

namespace skivora {

// The document goes last: the parts that refer to its shapes stop listening first.
struct EditorState::Parts {
  DocumentState document;
  SettingsState settings;
  ViewState view;
  InputState input;
  SnapState snap;
  LayerState layers;
  PaintState paint;
  SelectionState selection;
  UndoState undo;
  MandalaState mandala;
  StitchState stitch;
  TextEditState text;
  BackdropState backdrops;
  EditState editing;
};

EditorState::EditorState(TMultiLang* multiLang)
    : m_parts(std::make_unique<Parts>()), document(m_parts->document), settings(m_parts->settings), view(m_parts->view),
      input(m_parts->input), snap(m_parts->snap), layers(m_parts->layers), paint(m_parts->paint),
      selection(m_parts->selection), undo(m_parts->undo), mandala(m_parts->mandala), stitch(m_parts->stitch),
      text(m_parts->text), backdrops(m_parts->backdrops), editing(m_parts->editing)
{
  settings.FMultiLang = multiLang ? multiLang : &programTranslations();
  std::random_device seed;
  std::mt19937 generator(seed());
  // Both bounds are included and nothing is padded: 7 becomes "7".
  document.FRandomStr = std::to_string(std::uniform_int_distribution<int>(0, 9999)(generator));
  ApplyBackgroundColors(paint.FIsBlackBackgroundMode);
  // Each part that refers to shapes lets go of those that leave the document; the undo history
  // hears what changes after its newest snapshot.
  for (ShapeListListener* holder :
       std::initializer_list<ShapeListListener*>{&selection, &stitch, &text, &editing, &undo.FWatch})
    holder->listenTo(document.documentListeners);
}

// Defaulted here because destroying the parts needs the complete type Parts.
EditorState::~EditorState() = default;

void EditorState::CreateDocument()
{
  document.CreateDocument(settings.documentLookup(), settings.FLangID);
}

// Without a document only the count is reset and no hook runs. Otherwise selectionChanged comes
// last, once the text, the temporary line and the snap flags are settled, so its handler sees the
// finished state.
void EditorState::DeselectAll(const DeselectionHooks& hooks)
{
  selection.FSelectionCount = 0;
  if (!document.PathList) return;
  // Read before DeselectShapes, because this test and the erasing of projection marks both depend
  // on FSelected.
  const bool editedTextSelected = text.FEditingText && text.FEditingText->FSelected;
  std::erase_if(stitch.FProjectionMarks, [](const auto& mark) { return mark.first->FSelected; });
  DeselectShapes(*document.PathList);
  if (editedTextSelected) {
    text.FEditingText = nullptr;
    if (hooks.editedTextDeselected) hooks.editedTextDeselected();
  }
  // The drop stands first in the condition, so the line goes even when no hook is set.
  if (DropTemporaryShape() && hooks.temporaryShapeDropped) hooks.temporaryShapeDropped();
  snap.FIsRotationCenterSpecified = false;
  snap.FIsSnapPointManuallySet = false;
  if (hooks.selectionChanged) hooks.selectionChanged();
}

bool EditorState::DropTemporaryShape()
{
  // A reference to the member, so the assignment below clears editing's own pointer; shapesLeaving
  // may already have released it during the removal.
  TSK_Path*& line = editing.FTempDistMarkLine;
  if (!line || !document.PathList) return false;
  document.PathList->removeShapes({line});
  line = nullptr; // also when it was not in the document
  return true;
}

void EditorState::ApplyBackgroundColors(bool dark)
{
  mandala.FMandalaSectionColor = dark ? 0xFFFFFFFF : 0xFFA9A9A9;
  mandala.FMandalaSectionColor2 = 0xFFFF0000;
  paint.FHandleColor = dark ? 0xFFFFFFFF : 0xFF666666;
  paint.FColor_Drawing = dark ? 0xFF00FFFF : 0xFF00BBBB;
  paint.FColor_Centerline = dark ? 0xFFFFC0CB : 0xFFFF4500;
  // The stitching-hole colour and the overlay strokes follow the palette and the painting code,
  // which set them when they switch the background.
}

// The language is kept in several places that must agree, so all are set together. With no
// document yet, the code stored in settings reaches it later through CreateDocument.
void EditorState::ApplyLanguage(const std::string& langId)
{
  settings.FLangID = langId;
  settings.FOptions.LangID = langId;
  setMessageLanguage(langId);
  if (document.PathList) document.PathList->FLangID = langId;
  TranslatePrickingIronNames(stitch.FPrickingIronGroups, langId);
}

} // namespace skivora
