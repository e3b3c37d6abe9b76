#pragma once
// The editor's document and its file: the shape list, the crossing records of its shapes, the
// hub where everything that refers to its shapes listens, the file name and this run's number.
#include "geometry/Intersection.h"
#include "geometry/KeptShapeBoxes.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeListListener.h"

#include <memory>
#include <string>

namespace skivora {

// The local time as the document stores it: days since 1899-12-30.
double currentDocumentTime();

class DocumentState {
public:
  DocumentState();
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;
  // The shapes leave while their records and every listener are still there.
  ~DocumentState();

  // Makes the empty document; listeners of documentListeners hear about its shapes.
  void CreateDocument(TranslationLookup lookup, const std::string& langId);
  // Marks the document changed or not; a change also stamps its change time.
  void MarkModified(bool changed);

  // The crossing records of the document's shapes; shapes that leave the document take theirs
  // along. Declared before the document, which refers to it.
  TIntersections FIntersections;
  // Whatever refers to the document's shapes listens here, also before the document is made.
  ShapeListRelay documentListeners;
  // The boxes of the document's shapes, kept for the intersection upkeep; listens from the start.
  KeptShapeBoxes shapeBoxes;
  // The document, owner of its shapes; made once during start-up (null before) and kept for the
  // whole run.
  std::unique_ptr<TShapeList> PathList;
  std::string FFilename;  // empty: untitled
  std::string FRandomStr; // 0 .. 9999, names this run's auto-save file
  // Commands under way that hold the auto-save off (AutoSaveHold).
  int autoSaveHolds = 0;
};

// Held for the whole run of a command that changes the document's name or contents across a
// question, a message or a file dialog (Save, Save As, Open, New, an import, the question about
// unsaved changes): the modal window's event loop lets the auto-save timer tick while the
// document may hold a name just refused or contents half replaced. No auto-save writes the
// document while one is held; a change still due is written at the first tick after.
class AutoSaveHold {
public:
  explicit AutoSaveHold(DocumentState& document) : m_holds(document.autoSaveHolds) { ++m_holds; }
  ~AutoSaveHold() { --m_holds; }
  AutoSaveHold(const AutoSaveHold&) = delete;
  AutoSaveHold& operator=(const AutoSaveHold&) = delete;

private:
  int& m_holds;
};

} // namespace skivora
