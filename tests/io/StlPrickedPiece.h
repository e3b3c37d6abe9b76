#pragma once
// A pattern piece drawn as users draw it, for the STL export tests: a 60 x 40 rectangle of four
// lines (two drawn against the chain), a row of stitching holes at (8 + pitch * i, 4) (ten at
// 5 mm unless told) and a text shape inside.
// It remembers its shapes' JSON, so a test can show that an export left them as they were.
#include "geometry/SKPath.h"
#include "io/StlTestShapes.h"
#include "platform/Json.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace skivora::test {

struct PrickedPiece {
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  std::vector<std::string> json;

  // textPath: the outline of the text shape.
  explicit PrickedPiece(const std::string& textPath = letterOPath(20, 24, 12), double pitch = 5.0, int holeCount = 10)
  {
    shapes.push_back(makeLine({0, 0}, {60, 0}, 1));
    shapes.push_back(makeLine({60, 40}, {60, 0}, 2));
    shapes.push_back(makeLine({60, 40}, {0, 40}, 3));
    shapes.push_back(makeLine({0, 0}, {0, 40}, 4));
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    for (int i = 0; i < holeCount; ++i) {
      auto h = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, 10 + i);
      h->createStichPath({float(8 + pitch * i), 4.0f}, false, iron, 0.0f, 0.0f);
      shapes.push_back(std::move(h));
    }
    auto text = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 30);
    text->FShapeType = TShapeKind::Text;
    text->Data().setData(textPath);
    shapes.push_back(std::move(text));
    for (const auto& s : shapes) json.push_back(s->toJson().dump());
  }

  std::vector<const TSK_Path*> selection() const
  {
    std::vector<const TSK_Path*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
  }

  bool unchanged() const
  {
    for (size_t i = 0; i < shapes.size(); ++i)
      if (shapes[i]->toJson().dump() != json[i]) return false;
    return true;
  }
};

} // namespace skivora::test
