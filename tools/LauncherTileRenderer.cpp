// Renders the bonus-features launcher's tile pictures (200 × 200 PNGs) from each tool's own
// output at its defaults: the watch strap, a 2 × 2 puzzle, the box net, the dye simulator's
// leather preview and the STL export's preview of a pricked piece; the letter stamps and the dice
// cup's development are drawn here. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/dev/tools/skivora_launcher_tiles src/generators/ui/tiles
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "generators/BoxJoint.h"
#include "generators/Jigsaw.h"
#include "generators/WatchBand.h"
#include "generators/ui/TfrmDyeSimulator.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ui/StlPreviewView.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace skivora;

namespace {

// Each tile has a function without arguments that returns a finished 200 x 200 image, and main
// calls them in turn from a table and saves the results. Drawings take one route: a generator's
// document or path goes through painterPath into drawOutlines, which fits it to the tile. The dye
// and STL tiles show a real dialog, let its events run and copy its preview, so they need the
// widget application main creates first. The letter stamps are painted straight onto the tile.
constexpr int kSide = 200;
const QColor kBackground(0x1E, 0x1E, 0x24);

QPainterPath painterPath(const TPathData& data)
{
  QPainterPath path;
  for (size_t i = 0; i < data.points().size(); ++i) {
    const TPathPoint& p = data.points()[i];
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      path.moveTo(p.Point.x, p.Point.y);
      break;
    case TPathPointKind::LineTo:
      path.lineTo(p.Point.x, p.Point.y);
      break;
    case TPathPointKind::CurveTo: {
      // A curve takes three consecutive points: two handles and the end. The path data must keep
      // them together; the index then skips the two used here.
      const TPointF c1 = p.Point, c2 = data.points()[i + 1].Point, e = data.points()[i + 2].Point;
      path.cubicTo(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
      i += 2;
      break;
    }
    case TPathPointKind::Close:
      path.closeSubpath();
      break;
    }
  }
  return path;
}

// Outlines in millimetres fitted into the tile with a margin, each in its own colour.
QImage drawOutlines(const std::vector<std::pair<QPainterPath, QColor>>& outlines, double width = 2.0)
{
  QImage tile(kSide, kSide, QImage::Format_ARGB32);
  tile.fill(kBackground);
  QRectF bounds;
  for (const auto& [path, colour] : outlines) bounds = bounds.united(path.boundingRect());
  // The longer side fills 168 of the 200 pixels, leaving 16 at either end: a drawing 80 mm wide
  // gets 2.1 pixels per millimetre. At least one outline must have some extent, as its size is the
  // divisor.
  const double scale = 0.84 * kSide / std::max(bounds.width(), bounds.height());
  QTransform view;
  // Points pass through these steps in reverse order: the drawing's centre goes to the origin, is
  // scaled, then moves to the tile's centre.
  view.translate(kSide / 2.0, kSide / 2.0);
  view.scale(scale, scale);
  view.translate(-bounds.center().x(), -bounds.center().y());
  QPainter p(&tile);
  p.setRenderHint(QPainter::Antialiasing);
  for (const auto& [path, colour] : outlines) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The path is mapped rather than the painter, so the pen width stays in pixels whatever the
    // scale.
    p.drawPath(view.map(path));
  }
  return tile;
}

QImage drawDocument(const TShapeList& doc, const LinePalette& palette)
{
  std::vector<std::pair<QPainterPath, QColor>> outlines;
  for (const TSK_Path* s : doc.items()) {
    // An index the palette lacks falls back to entry 0.
    const TDrawPallet& entry = palette[palette.contains(s->FPalletIndex) ? s->FPalletIndex : 0];
    outlines.emplace_back(painterPath(s->Data()), QColor::fromRgba(entry.GetColor()));
  }
  return drawOutlines(outlines);
}

// ctx refers to state and services, so they must be declared before it. The constructor creates
// the document that the generators draw into.
struct Editor {
  EditorState state;
  QuietEditorServices services;
  EditContext ctx{state, services};
  LinePalette palette;
  Editor() { state.CreateDocument(); }
};

QImage watchBand()
{
  Editor e;
  const WatchBandInputs in;
  // The band is drawn into the editor's document, which the next line reads back.
  DrawWatchBand(e.ctx, e.palette, in, CalculateWatchBand(in));
  return drawDocument(*e.state.document.PathList, e.palette);
}

QImage jigsaw()
{
  Editor e;
  AddJigsawPuzzle(e.ctx, JigsawInputs{});
  return drawDocument(*e.state.document.PathList, e.palette);
}

QImage boxJoint()
{
  // The box net comes as a plain path, so no editor is needed; its pen is thinner than the
  // default.
  const BoxJointPattern box = BuildBoxJoint(BoxJointInputs{});
  return drawOutlines({{painterPath(box.cut), Qt::white}}, 1.2);
}

QImage dyeSimulator()
{
  ui::TfrmDyeSimulator dialog;
  // The dialog has to be shown and its events handled before the preview is read.
  dialog.show();
  QApplication::processEvents();
  const QImage& preview = dialog.previewImage();
  const int side = std::min(preview.width(), preview.height());
  // Cuts the central square first, so scaling does not distort it: a 600 x 400 preview loses 100
  // pixels on each side.
  return preview.copy((preview.width() - side) / 2, (preview.height() - side) / 2, side, side)
      .scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

QImage stlExport()
{
  // A card with a round window, as the export extrudes it.
  TShapeList doc;
  std::vector<const TSK_Path*> selection;
  const auto add = [&](std::unique_ptr<TSK_Path> shape) {
    // Read before the move: doc owns the shape and selection only points to it. doc is declared
    // before the dialog and so outlives it.
    selection.push_back(shape.get());
    doc.add(std::move(shape), 0);
  };
  const TPointF corners[] = {{0, 0}, {80, 0}, {80, 50}, {0, 50}};
  for (int i = 0; i < 4; ++i) {
    auto side = std::make_unique<TSK_Path>(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, doc.getNextID());
    // The remainder leads the fourth side back to the first corner, closing the card.
    side->drawLinePath(corners[i], corners[(i + 1) % 4]);
    add(std::move(side));
  }
  auto window = std::make_unique<TSK_Path>(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, doc.getNextID());
  window->drawEllipsePath({40, 25}, 30, 30);
  add(std::move(window));
  ui::TfrmSTLExportOptions dialog;
  dialog.resize(900, 700);
  dialog.SetupForExport(selection, {}, TUnitMode::umMM);
  dialog.show();
  QApplication::processEvents();
  ui::StlPreviewView* view = dialog.preview();
  // Renders explicitly, so that the image read below is up to date.
  view->render();
  // The whole view, letterboxed on its own background.
  const QImage whole = view->image().scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage tile(kSide, kSide, QImage::Format_ARGB32);
  // Takes the top left pixel as the background colour, which relies on the model not reaching that
  // corner.
  tile.fill(QColor::fromRgba(view->image().pixel(0, 0)));
  QPainter p(&tile);
  p.drawImage((kSide - whole.width()) / 2, (kSide - whole.height()) / 2, whole);
  return tile;
}

QImage letterStamps()
{
  QImage tile(kSide, kSide, QImage::Format_ARGB32);
  tile.fill(QColor(0xB8, 0x84, 0x55));
  QPainter p(&tile);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font("DejaVu Serif");
  font.setPixelSize(64);
  font.setBold(true);
  p.setFont(font);
  // Pressed letters: a dark impression with a light rim below it.
  const QRect row(0, 0, kSide, kSide);
  // The light rim goes first, two pixels right and down; the dark letters then cover all but its
  // edge.
  p.setPen(QColor(0xE0, 0xB8, 0x8C));
  p.drawText(row.translated(2, 2), Qt::AlignCenter, "ABC");
  p.setPen(QColor(0x5A, 0x35, 0x1C));
  p.drawText(row, Qt::AlignCenter, "ABC");
  return tile;
}

QImage diceCup()
{
  // The wall of a truncated cone laid flat (an annular sector), its round bottom and the
  // stitching line along the wall's lower edge.
  const double top = 80, bottom = 64, height = 90;
  // The wall's sloping length, from the height and the difference of the radii: hypot(90, 8) is
  // about 90.4.
  const double slant = std::hypot(height, (top - bottom) / 2);
  // Similar triangles extend the wall to the cone's tip, giving about 451.8 here and 361.4 for
  // inner. top must be larger than bottom, or the divisor is zero.
  const double outer = slant * top / (top - bottom);
  const double inner = outer - slant;
  // Makes the outer arc as long as the top rim, pi times 80: about 31.9 degrees. The inner arc
  // then matches the bottom rim.
  const double sweep = 180.0 * top / outer; // degrees
  QPainterPath wall;
  const double start = 90 - sweep / 2;
  wall.arcMoveTo(QRectF(-outer, -outer, 2 * outer, 2 * outer), start);
  wall.arcTo(QRectF(-outer, -outer, 2 * outer, 2 * outer), start, sweep);
  // Runs back along the inner arc; arcTo adds the straight line to its start, and closing the path
  // adds the other side.
  wall.arcTo(QRectF(-inner, -inner, 2 * inner, 2 * inner), start + sweep, -sweep);
  wall.closeSubpath();
  QPainterPath stitches;
  const double r = inner + 5;
  for (int i = 0; i <= 24; ++i) {
    const double a = (start + sweep * i / 24.0) * std::numbers::pi / 180.0;
    // Qt's arc angles turn counter-clockwise while y grows downwards, hence the minus sign.
    stitches.addEllipse(QPointF(r * std::cos(a), -r * std::sin(a)), 1.2, 1.2);
  }
  QPainterPath base;
  // Leaves 10 mm between the middle of the wall's lower edge and the bottom piece.
  base.addEllipse(QPointF(0, -inner + bottom / 2 + 10), bottom / 2, bottom / 2);
  return drawOutlines({{wall, Qt::white}, {stitches, QColor(0xFF, 0xD7, 0x00)}, {base, Qt::white}}, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? argv[1] : ".");
  // The names become the file names of the tiles.
  const std::pair<const char*, QImage (*)()> tiles[] = {
      {"watchband", watchBand},         {"jigsaw", jigsaw},
      {"boxjoint", boxJoint},           {"dye_simulator", dyeSimulator},
      {"stampsimulator", letterStamps}, {"dicecup", diceCup},
      {"3d_pattern", stlExport},
  };
  for (const auto& [key, render] : tiles) {
    const QString file = out.filePath(QString("%1.png").arg(key));
    // Saving does not create folders, so the output folder must exist. The first failure ends the
    // run, and tiles already written stay.
    if (!render().save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
