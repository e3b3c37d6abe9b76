#pragma once
// SVG import: an SVG drawing's outlines become new, selected shapes on the active layer, sized to
// a width the user types. Paths, lines, rectangles, polygons and polylines become free outlines
// (OTHER), or LINE and BEZIER shapes when the user takes them apart; circles and ellipses become
// ELLIPSE shapes (an ellipse turned or slanted by its transforms, which no ELLIPSE can be, its
// outline) and texts TEXT shapes. The shapes made from the children of one element share a group
// id. The file's own colours are not read: every shape takes the current pen.
//
// What comes in is what a renderer draws: definitions (and clip paths, masks, markers, patterns,
// symbols) only where a "use" copies them, at its x and y inside its transform; a nested "svg"
// at its x and y, its view box fitted into its size; radii with units in CSS pixels of the user
// space (96 to the inch) and in percent of the viewport, and so are positions and sizes; the
// whole transform list, the root's own transform and its view box's origin; rounded rectangle
// corners; each line of a text; a root sized in em at the renderer's 12 px to the em. What a
// renderer does not draw stays out: "display" none (by attribute, style or a style sheet's rule),
// "visibility" hidden (inherited; a child may be visible again), every child of a "switch" but
// the one it draws, and what a clip hides. A clip the import cannot work out (a text, an outline
// too intricate, a coordinate beyond single precision) never hides anything: its element comes
// in whole, and that is told with the reason.
//
// The file is outside input: the XML is read without a DTD and without entity expansion, nested
// groups are walked without recursion, a "use" never copies itself and copies of copies stop at
// a limit (what is left out is told), and a bad transform or path costs one warning per import;
// a path with an error is drawn up to it, as a renderer does, and one with more points than a
// path holds up to that limit, told as such.
#include "canvas/IntersectionUpkeep.h"
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "translations/PhraseFormat.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ITextOutlineProvider;

namespace skivora {

struct EditContext;
struct SettingsState;

// A file that cannot be imported: not well-formed XML, or a root "viewBox" of fewer than three
// values. Nothing is imported. The message is a phrase: English until told in a language.
class SvgImportError : public std::runtime_error {
public:
  SvgImportError(std::string key, std::vector<PhraseArg> args);
  // The same error with its message in the settings' language.
  SvgImportError toldIn(const SettingsState& settings) const;
  const char* what() const noexcept override;

private:
  std::string m_key;
  std::vector<PhraseArg> m_args;
  std::string m_told;
};

// The matrix of a transform attribute: an SVG transform list (matrix, translate, scale, rotate,
// skewX and skewY, one after another, blanks or commas between the numbers); nullopt for a text
// that is not one.
std::optional<TMatrix> ParseSvgTransform(std::string_view text);
// The same, with the identity for a text that is none of the forms.
TMatrix SvgTransformToMatrix(std::string_view text);
// Transforms the path by the open elements' matrices, outermost first in `stack`: the innermost
// (the element's own) acts first, as in SVG.
void ApplyTransformStack(TPathData& path, const std::vector<TMatrix>& stack);

// What the walk of a file found, before any shape is made. Geometry is in the file's user units
// with the transforms applied.
struct SvgDrawing {
  struct Outline { // a path, line, rectangle, polygon or polyline
    TPathData data;
    int32_t groupId = 0;
  };
  struct Circle { // a circle or ellipse element after the transforms, axes along x and y
    TPointF center;
    float width = 0.0f;
    float height = 0.0f;
    int32_t groupId = 0;
  };
  struct Text {
    std::string text;
    TPointF start;
    int32_t groupId = 0;
  };
  std::vector<Outline> outlines;
  // Circles and texts in document order; index into `circles` or `texts` by kind.
  struct Mark {
    bool isText = false;
    size_t index = 0;
  };
  std::vector<Mark> marks;
  std::vector<Circle> circles;
  std::vector<Text> texts;
  // Millimetres per user unit along x and y: the root's view box fitted into its page as a
  // renderer sizes it (its width and height with their units, CSS pixels at 96 to the inch), or
  // CSS pixels without a view box.
  struct Ratio {
    double x = 1.0;
    double y = 1.0;
  };
  Ratio pathRatio;

  // Elements passed over, for the one warning of an import.
  int invalidTransforms = 0;
  std::string firstInvalidTransform;
  int malformedPaths = 0; // paths with an error, drawn up to it
  std::string firstMalformedPath;
  // Paths with more points (kMaxPathPoints) or text than a path holds: drawn up to that limit.
  int pathsCutAtLimit = 0;
  std::string firstCutPath; // its first 80 characters
  // Elements left out whose size (a rectangle's width or height, a circle's radius) or line end
  // is given but is no length a float holds ("abc", 1e39): a renderer draws none of them. A size
  // of 0 draws nothing and is not counted.
  int unreadableSizes = 0;
  // The copies a "use" makes stop at this many elements, and at uses nested too deep: a file of
  // a few lines could otherwise ask for billions. What they would have drawn (circles and texts
  // counted as outlines) is told.
  static constexpr size_t kMostCopiedElements = 100'000;
  uint64_t copiesLeftOut = 0;
  // Elements that came in unclipped: their clip could not be worked out. By why, for the
  // warning: a text in the clip; a coordinate beyond single precision (in the file, or thrown
  // there by a transform: scale(1e300)); an outline past SvgReadLimits::mostClipWork or past the
  // points a path holds; an outline the polygon operations refused. A clip that encloses nothing
  // (a rectangle of 0 x 0, an outline scaled to a point) is worked out: it hides its element.
  enum class ClipFault { Text, OutOfRange, TooIntricate, Refused };
  static constexpr size_t kClipFaults = 4;
  static constexpr uint64_t kMostClipWork = 1'000'000'000;
  uint64_t clipsNotApplied = 0; // all of them
  std::array<uint64_t, kClipFaults> clipsNotAppliedFor{};
};

// Bounds on the work of one reading; lowered only by tests.
struct SvgReadLimits {
  // The work of one clip path's area, measured as its points (curves flattened) times one more
  // than the times its outline turns from falling to rising: the union of an outline costs about
  // that. A clip past it is not worked out. A traced outline of 100,000 points with 5,000 such
  // turns stays below; a star of 100,000 spikes does not.
  uint64_t mostClipWork = SvgDrawing::kMostClipWork;
};

// A text's advance at a font size, in the units of the size.
using SvgTextMeasure = std::function<double(std::string_view text, double fontSize)>;

// Walks the SVG text. nextId reserves the group ids (one per walked element); `measure` places
// the runs of a text one after another (without it, half the size per character). Throws
// SvgImportError.
SvgDrawing ReadSvgDrawing(std::string_view xml, const std::function<int32_t()>& nextId,
                          const SvgTextMeasure& measure = {}, const SvgReadLimits& limits = {});

// The one warning for what the walk passed over or cut, in the settings' language; empty when
// there was nothing.
std::string SvgImportWarning(const SvgDrawing& drawing, const SettingsState& settings);

// What the import asks of the window.
class SvgImportPrompts {
public:
  virtual ~SvgImportPrompts() = default;
  // The width question: an input box with the caption and prompt, filled with `value`; nullopt
  // when cancelled.
  virtual std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                             const std::string& value) = 0;
  virtual void warn(const std::string& text) = 0;
  // The view fitted to the whole drawing.
  virtual void fitView() = 0;
  // Asked now and then during a long step (the intersections of a large import) with the shapes
  // done and their number; false: the user cancelled, and the import is undone.
  virtual bool goOn(size_t /*done*/, size_t /*total*/) { return true; }
};

enum class SvgImportResult { Imported, Cancelled, NothingToImport };

// The whole import (the file read, the width asked, the shapes added with one undo step).
// `fonts` and the font family make the texts. Nothing importable is said through the warning
// and adds nothing; a drawing without width is imported at the file's own size (the path
// ratio) without the question. Throws SvgImportError or FileIoError; the document is then
// unchanged. The intersections of a split import are bounded by `bound`: the outlines left
// without theirs are told; a Cancel through the prompts undoes the import.
SvgImportResult ImportSVGFile(const EditContext& ctx, const std::filesystem::path& fileName, bool Disassemble,
                              SvgImportPrompts& prompts, const ITextOutlineProvider& fonts,
                              const std::string& fontFamily, const IntersectionBound& bound = {});

} // namespace skivora
