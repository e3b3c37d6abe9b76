#pragma once
// Everything the editor knows while it runs, in parts: the document and its file, settings and
// services, the view, input, snapping, layers, painting, selection, undo history, mandala,
// stitching, text editing, backdrops and the editing commands' state. The main window is a view
// over one EditorState; commands of every subsystem act on it. Each part has its own header, so
// a file includes the parts it uses and a new field rebuilds only the users of its part. Fields
// keep the program's established names and start with the values they have once the window is
// created.
#include <functional>
#include <memory>
#include <string>

namespace skivora {

class TMultiLang;
class DocumentState;
struct SettingsState;
struct ViewState;
struct InputState;
struct SnapState;
struct LayerState;
struct PaintState;
struct SelectionState;
struct UndoState;
struct MandalaState;
struct StitchState;
struct TextEditState;
struct BackdropState;
struct EditState;

// What deselecting everything asks of the window; each may be empty.
struct DeselectionHooks {
  std::function<void()> editedTextDeselected;  // the text being edited was deselected: its edit ends
  std::function<void()> temporaryShapeDropped; // the marking tools' line left the document
  std::function<void()> selectionChanged;      // the commands that depend on the selection follow it
};

class EditorState {
  struct Parts;
  std::unique_ptr<Parts> m_parts; // first: the references below name its members

public:
  // Uses the program's translation table unless the caller hands one in.
  explicit EditorState(TMultiLang* multiLang = nullptr);
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;
  ~EditorState();

  DocumentState& document; // DocumentState.h
  SettingsState& settings; // SettingsState.h
  ViewState& view;         // ViewState.h
  InputState& input;       // InputState.h
  SnapState& snap;         // SnapState.h
  LayerState& layers;      // LayerState.h
  PaintState& paint;       // PaintState.h
  SelectionState& selection;
  UndoState& undo;
  MandalaState& mandala;
  StitchState& stitch;
  TextEditState& text;
  BackdropState& backdrops;
  EditState& editing;

  // Colours of handles, the shape being drawn, centre lines and mandala guides for the dark
  // (true) or the white background.
  void ApplyBackgroundColors(bool dark);
  // Makes the empty document, speaking the current language.
  void CreateDocument();
  // Makes langId the language of the interface, the settings and the document.
  void ApplyLanguage(const std::string& langId);

  // Deselects every shape of the document; a deselected text being edited is no longer edited.
  // Drops the marking tools' temporary line, the chosen rotation centre and the manually set
  // snap point. Nothing is repainted unless the line went.
  void DeselectAll(const DeselectionHooks& hooks);
  // The marking tools' temporary line leaves the document; false when there is none.
  bool DropTemporaryShape();
};

} // namespace skivora
