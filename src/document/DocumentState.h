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
};

} // namespace skivora
