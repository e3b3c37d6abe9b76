#pragma once
// The main window's part for the text tool: the Text tab with the text box and its style
// controls. A click of the tool starts a text; Enter or leaving the box commits it; the style
// controls lay the edited text out again at once; Cancel leaves the edit. While the box has the
// focus the shape clipboard's keys (Ctrl+C, Ctrl+X, Ctrl+V) work on the typed text.
#include "canvas/CanvasFeatures.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/TextTool.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TNumberBox;
class ToolsController;

class TextToolController final : public QObject, public WindowPart, private TextEditing, public TextInputBox {
  Q_OBJECT
public:
  TextToolController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools);
  ~TextToolController() override;

  // The style the controls show now.
  TextStyle currentStyle() const;
  void edTextChange();
  void nbFontSizeChange();
  void btnCancelTextEditingClick();
  void LeaveTextEditing() override;
  void showTextRotation(float degrees) override;
  // The edited text's own radius into the radius box, in the display unit (after a unit change).
  void showEditedTextRadius();
  // Fills the font box from the settings' font list (start-up and after the list is edited).
  void FillFontNames();
  void showSettings() override;

  QLineEdit* edText = nullptr;
  QPushButton* btnCancelTextEditing = nullptr;
  QComboBox* cmbFontNames = nullptr;
  QCheckBox* chkTextCCW = nullptr;
  QCheckBox* chkTextFill = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  TextTool m_tool;
  bool m_filling = false; // the controls are being set from a shape: no restyle

  void buildTab();
  void offerFeatures(bool on);
  EditContext editContext() const;
  void setClipboardActionsEnabled(bool enabled);
  void closeBox();
  // Called with m_filling set: the box losing the focus commits nothing.
  void giveFocusToCanvas();

  // TextEditing
  void StartTextShape(TPointF p) override;
  void OpenTextForEditing(TSK_Path& text) override;
  // Also TextInputBox's: the edit ends with the box emptied and disabled.
  void EndTextEditing() override;
  bool TextBoxFocused() const override;
  void RestoreEditedText() override;
};

} // namespace skivora::ui
