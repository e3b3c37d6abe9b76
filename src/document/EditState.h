#pragma once
// Editing commands' state: the copy buffer and pasting, the marking tools' temporary line and the
// arc of a radius dimension (shapes of the document, let go when they leave), the in-line
// symmetry pick and the tangent panel.
#include "document/FileReplace.h"
#include "geometry/GeomTangentScene.h"
#include "geometry/GeomTangentScene3.h"
#include "geometry/ShapeListListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skivora {

struct EditState : ShapeListListener {
  std::vector<std::unique_ptr<TSK_Path>> FCopyBuffer;
  // The most the shape clipboard file holds: a copy is written no larger than a paste reads
  // (tests lower it).
  uint64_t FClipboardFileLimit = kMaxClipboardFileBytes;
  bool FIsPasted = false;
  bool FUseMousePasteMode = true;
  TSK_Path* FTempDistMarkLine = nullptr; // the marking tools' temporary line, in the document
  TSK_Path* FDimensionShape = nullptr;   // the arc a radius dimension in progress measures
  bool FInLineSymmetryMode = false;
  // The tangent panel (its box chkTangentCircleMode ticked), its scene for two or three inputs
  // (at most one of them) and its hint for the canvas banner ("Select one more", ...).
  bool FTangentCircleMode = false;
  std::unique_ptr<TGeomTangentScene> FGeomTangentScene2;
  std::unique_ptr<TGeomTangentScene3> FGeomTangentScene3;
  std::string FGeomMessage;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    removal.release(FTempDistMarkLine);
    removal.release(FDimensionShape);
  }
};

} // namespace skivora
