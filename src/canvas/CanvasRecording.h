#pragma once
// A canvas that keeps the drawing calls instead of drawing them, to be replayed later on
// another canvas, whole or one horizontal band at a time. The window paints the scene into a
// recording on its own thread and then replays the bands side by side on several threads.
// Text sizes and outlines are asked of a measuring canvas while recording.
//
// A recording may hold another, kept one by reference (one call standing for all of the kept
// one's calls): a drawing kept between paints then costs one call to record and to compare.
#include "canvas/CanvasPainter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skivora {

// A recording is also a picture so that another recording can hold it where it holds pictures.
class CanvasRecording : public CanvasPainter, public CanvasPicture {
public:
  enum class Op {
    Clear,
    Line,
    Path,
    FillPath,
    Rect,
    FillRect,
    Ellipse,
    FillEllipse,
    Text,
    Marker,
    Lines,
    PictureFill,
    Recording,
    FillAndDrawPath
  };

  struct Command {
    Op op = Op::Clear;
    CanvasStroke stroke;
    TAlphaColor fill = 0;
    float fontSize = 0.0f;
    float opacity = 1.0f;
    float drawOpacity = 1.0f; // the outline's opacity of a filled and drawn path
    TPointF a, b;
    TRectF rect; // the rectangle of a rectangle, ellipse, text or marker
    TPathData path;
    std::string text;
    int marker = 0;
    uint64_t tag = 0; // which picture a marker stands for
    CanvasPictureFill picture;
    // Rows and columns of the canvas the command may touch.
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    bool operator==(const Command&) const = default;
  };

  // Size, device scale and text measuring are those of `measure`, which must outlive the
  // recording or the next begin().
  explicit CanvasRecording(CanvasPainter& measure);

  // Starts a new recording, keeping the memory of the previous one.
  void begin(CanvasPainter& measure);

  float width() const override { return m_measure->width(); }
  float height() const override { return m_measure->height(); }
  float deviceScale() const override { return m_measure->deviceScale(); }

  void clear(TAlphaColor color) override;
  void drawLine(const TPointF& a, const TPointF& b, float opacity) override;
  void drawPath(const TPathData& path, float opacity) override;
  void fillPath(const TPathData& path, float opacity) override;
  void drawPath(TPathData&& path, float opacity) override;
  void fillPath(TPathData&& path, float opacity) override;
  void fillAndDrawPath(TPathData&& path, float fillOpacity, float drawOpacity) override;
  void fillPathWithPicture(const TPathData& path, const CanvasPictureFill& fill, float opacity) override;
  void drawLines(const TPathData& pairs, float opacity) override;
  void drawLines(TPathData&& pairs, float opacity) override;
  void drawRect(const TRectF& rect, float opacity) override;
  void fillRect(const TRectF& rect, float opacity) override;
  void drawEllipse(const TRectF& rect, float opacity) override;
  void fillEllipse(const TRectF& rect, float opacity) override;
  TPointF textExtent(std::string_view text) const override;
  void fillText(const TRectF& rect, std::string_view text, float opacity) override;
  TPathData textOutline(std::string_view text) const override;

  // A place in the drawing order that the replay hands to its marker callback (a cached
  // picture the recording cannot hold), covering `area`. The tag tells the pictures apart: two
  // recordings are the same only when their markers stand for the same pictures.
  void addMarker(int id, const TRectF& area, uint64_t tag = 0);

  // The calls of a kept recording at this place in the order; it must not change while this
  // recording holds it. Two recordings holding the same kept recording under the same tag are
  // the same there. A kept recording belongs above the base: the base's rows redrawn alone do
  // not look inside it.
  void addRecording(std::shared_ptr<const CanvasRecording> kept, uint64_t tag);
  // The rows and columns its calls may touch, all of them together (top above bottom and left
  // beside right only when it has calls).
  struct Reach {
    float top = std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
  };
  Reach reach() const;
  // The same with the kept recording's reach already known, so that holding it costs no walk
  // over its calls.
  void addRecording(std::shared_ptr<const CanvasRecording> kept, uint64_t tag, const Reach& reach);

  size_t size() const { return m_count; }
  // The drawing calls, counting each call of a kept recording inside: the work of a replay.
  size_t drawCalls() const;
  // The canvas that measures text for this recording.
  CanvasPainter& measuringCanvas() const { return *m_measure; }
  // The same drawing calls in the same order: replaying either gives the same picture.
  bool sameCommands(const CanvasRecording& other) const;
  const Command& command(size_t index) const { return m_commands[index]; }

  // A band of canvas rows, top to bottom.
  struct Rows {
    float top = 0.0f;
    float bottom = 0.0f;
    bool operator==(const Rows&) const = default;
  };
  // The rows where replaying this recording may paint differently from replaying `before`, as
  // bands in order that neither overlap nor touch; none when both paint the same. Empty (no
  // value) when the difference may reach every row or most calls differ. Kept recordings that
  // gave way to others are looked into, as differingRows does.
  std::optional<std::vector<Rows>> changedRows(const CanvasRecording& before) const;

  // Items: the runs of calls made for one owner each (the shapes, in painting order), each with the
  // canvas state it began from, so that one owner's calls can be made again and put in place of
  // the old ones. An item runs from its beginItem to the next beginItem or endItems.
  void beginItem(const void* owner);
  void endItems();
  struct ItemState {
    CanvasStroke stroke;
    TAlphaColor fill = 0;
    float fontSize = 0.0f;
    bool operator==(const ItemState&) const = default;
  };
  // The owner's item: its calls (first, end) and the canvas state before and after them; none
  // when the owner has none or items were not closed.
  struct ItemSpan {
    size_t first = 0;
    size_t end = 0;
    ItemState before;
    ItemState after;
    const void* next = nullptr; // the owner of the item after it; none after the last
  };
  std::optional<ItemSpan> item(const void* owner) const;
  // The owner's calls become the calls of `calls`, those after them move along.
  void replaceItem(const void* owner, const CanvasRecording& calls);
  // The canvas state the owner's item leaves becomes `s`: the state the next item begins from,
  // or after the last item the recording's own.
  void setStateAfter(const void* owner, const ItemState& s);
  // The items of the first owner of each pair now belong to the second, all at once: an owner may
  // take over the address another one had. Owners are only compared, never followed.
  void renameItems(const std::vector<std::pair<const void*, const void*>>& renamed);
  // The columns a set of calls may touch, widened call by call.
  struct Columns {
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    void add(const Command& c)
    {
      left = std::min(left, c.left);
      right = std::max(right, c.right);
    }
  };
  // The rows where replaying the calls `now` in place of the calls `was` may paint differently:
  // those of the calls outside a longest run of calls both share in the same order (every other
  // row sees the same calls in the same order). Unsorted, one band per call. Empty (no value)
  // past `maxEdits` calls added and taken away. Where kept recordings held as one call each give
  // way to others between the same shared calls, the calls inside them are compared instead, so
  // that a few of their calls that changed count and not all of their rows. With `columns`, the
  // columns of the calls whose rows count are added to it.
  static std::optional<std::vector<Rows>> differingRows(std::span<const Command> was, std::span<const Command> now,
                                                        size_t maxEdits, Columns* columns = nullptr);
  // Calls first to end (exclusive).
  std::span<const Command> calls(size_t first, size_t end) const
  {
    return std::span<const Command>(m_commands.data() + first, end - first);
  }
  // The canvas state this recording is at.
  ItemState state() const { return {stroke, fillColor, fontSize}; }
  void setState(const ItemState& s);

  using MarkerPainter = std::function<void(const Command& marker, CanvasPainter& target)>;
  // Replays, in order, the commands that may touch rows top to bottom (everything for an
  // infinite band), and columns left to right; markers go to onMarker.
  void replay(CanvasPainter& target, float top, float bottom, const MarkerPainter& onMarker,
              float left = -std::numeric_limits<float>::infinity(),
              float right = std::numeric_limits<float>::infinity()) const;
  // The same for commands first to last (exclusive) alone.
  void replay(CanvasPainter& target, size_t first, size_t last, float top, float bottom, const MarkerPainter& onMarker,
              float left = -std::numeric_limits<float>::infinity(),
              float right = std::numeric_limits<float>::infinity()) const;
  // Replays the one command at index.
  void replayCommand(size_t index, CanvasPainter& target, const MarkerPainter& onMarker) const;

  // Hears of the commands while they are recorded, so that others can replay them before the
  // recording ends. The commands it was told of stay in place and unchanged until it is told
  // that they move; the listener is called on the recording's thread.
  class Listener {
  public:
    virtual ~Listener() = default;
    // The first `count` commands are complete.
    virtual void recorded(size_t count) = 0;
    // The commands are about to move in memory: nobody may read them until recorded() is called
    // again. Returns once nobody does.
    virtual void moving() = 0;
  };
  // The listener is told every kCommandsPerNotice commands; none: nobody is told.
  void setListener(Listener* listener) { m_listener = listener; }
  static constexpr size_t kCommandsPerNotice = 256;
  // Room for this many commands without moving those already recorded.
  void reserve(size_t commands) { m_commands.reserve(commands); }

private:
  CanvasPainter* m_measure;
  size_t m_count = 0; // commands in use; those after it keep their memory for the next recording
  std::vector<Command> m_commands;
  Listener* m_listener = nullptr;

  struct Item {
    const void* owner = nullptr; // null: the end of the last item
    size_t first = 0;
    ItemState before;
  };
  std::vector<Item> m_items;
  bool m_itemsClosed = false;
  // The items by owner, made when first asked for. It outlives begin() while the items recorded
  // next have the owners it was made for in the same order (a scene recorded again as it was), so
  // that finding one item after such a recording costs no index over every item.
  mutable std::unordered_map<const void*, size_t> m_itemIndex;
  mutable std::vector<const void*> m_indexedOwners; // in item order
  mutable bool m_indexChecked = true;               // against the items recorded since begin()
  // Drops the index when the items' owners are not those it was made for.
  void checkIndex() const;

  Command& add(Op op, float opacity);
  // One command; a kept recording inside replays its calls that may touch rows top to bottom
  // and columns left to right.
  void replayOne(const Command& c, CanvasPainter& target, float top, float bottom, const MarkerPainter& onMarker,
                 float left, float right) const;
  void setRows(Command& c, float top, float bottom, float margin);
  // Rows and columns of a box and its margin.
  void setBox(Command& c, const TRectF& box, float margin);
};

} // namespace skivora
