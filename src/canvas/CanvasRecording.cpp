#include "canvas/CanvasRecording.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace skivora {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Past this many differing calls, more than half of those compared differing means a new view.
constexpr size_t kManyDifferingCalls = 256;
// Where two lists of calls part, how many calls on in each the place they agree again is looked
// for (and how far on in one list alone, for a run added or taken away), and how many calls in a
// row must agree there.
constexpr size_t kAgreeReach = 32;
constexpr size_t kAgreeFarReach = 4096;
constexpr size_t kAgreeingCalls = 2;
// Where kept recordings gave way to others, how many of their calls may differ before all of
// their rows count.
constexpr size_t kKeptCallsCompared = 512;

using Command = CanvasRecording::Command;
using Rows = CanvasRecording::Rows;
using Op = CanvasRecording::Op;

// The calls drawn at the font size in force.
bool sizedOp(Op op)
{
  return op == Op::Text || op == Op::Marker;
}

// The rows where the calls `came` in place of the calls `gone` (both between the same shared
// calls) may paint differently. Kept recordings among them are looked into: their calls are
// compared, so that a few calls that changed inside them count, not all of their rows.
void rowsOfChange(const std::vector<const Command*>& gone, const std::vector<const Command*>& came, size_t maxEdits,
                  std::vector<Rows>& rows, CanvasRecording::Columns* columns = nullptr)
{
  const auto counts = [&](const Command& c) {
    rows.push_back({c.top, c.bottom});
    if (columns) columns->add(c);
  };
  const auto holdsKept = [](const Command* c) { return c->op == CanvasRecording::Op::Recording; };
  // Calls inside, on both sides: past a few times the edits looked for, all of their rows count
  // sooner than the comparison ends.
  const auto callsInside = [](const std::vector<const Command*>& calls) {
    size_t count = 0;
    for (const Command* c : calls)
      count +=
          c->op == CanvasRecording::Op::Recording ? static_cast<const CanvasRecording&>(*c->picture.tile).size() : 1;
    return count;
  };
  // A kept recording on both sides under another tag may have been recorded again in place: its
  // calls inside no longer tell what the old one drew.
  const auto keptOnBothSides = [&] {
    std::vector<const CanvasPicture*> before;
    for (const Command* c : gone)
      if (holdsKept(c)) before.push_back(c->picture.tile.get());
    std::sort(before.begin(), before.end());
    return std::any_of(came.begin(), came.end(), [&before](const Command* c) {
      return c->op == CanvasRecording::Op::Recording &&
             std::binary_search(before.begin(), before.end(), c->picture.tile.get());
    });
  };
  if ((std::any_of(gone.begin(), gone.end(), holdsKept) || std::any_of(came.begin(), came.end(), holdsKept)) &&
      callsInside(gone) + callsInside(came) <= 8 * maxEdits && !keptOnBothSides()) {
    const auto inside = [](const std::vector<const Command*>& calls) {
      std::vector<Command> flat;
      for (const Command* c : calls) {
        if (c->op != CanvasRecording::Op::Recording) {
          flat.push_back(*c);
          continue;
        }
        const auto& kept = static_cast<const CanvasRecording&>(*c->picture.tile);
        const std::span<const Command> calls = kept.calls(0, kept.size());
        flat.insert(flat.end(), calls.begin(), calls.end());
      }
      return flat;
    };
    const std::vector<Command> flatGone = inside(gone);
    const std::vector<Command> flatCame = inside(came);
    if (const std::optional<std::vector<Rows>> within =
            CanvasRecording::differingRows(flatGone, flatCame, maxEdits, columns)) {
      rows.insert(rows.end(), within->begin(), within->end());
      return;
    }
  }
  for (const Command* c : gone) counts(*c);
  for (const Command* c : came) counts(*c);
}

} // namespace

CanvasRecording::CanvasRecording(CanvasPainter& measure) : m_measure(&measure)
{
  begin(measure);
}

void CanvasRecording::begin(CanvasPainter& measure)
{
  m_measure = &measure;
  m_count = 0;
  m_items.clear();
  m_itemsClosed = false;
  m_indexChecked = false;
  fontSize = measure.fontSize;
  stroke = measure.stroke;
  fillColor = measure.fillColor;
}

void CanvasRecording::beginItem(const void* owner)
{
  m_items.push_back({owner, m_count, state()});
}

void CanvasRecording::endItems()
{
  m_items.push_back({nullptr, m_count, state()});
  m_itemsClosed = true;
}

void CanvasRecording::setState(const ItemState& s)
{
  stroke = s.stroke;
  fillColor = s.fill;
  fontSize = s.fontSize;
}

std::optional<CanvasRecording::ItemSpan> CanvasRecording::item(const void* owner) const
{
  if (!m_itemsClosed || !owner) return std::nullopt;
  checkIndex();
  if (m_itemIndex.empty()) {
    m_itemIndex.reserve(m_items.size());
    m_indexedOwners.clear();
    for (size_t i = 0; i + 1 < m_items.size(); ++i) {
      m_itemIndex.emplace(m_items[i].owner, i);
      m_indexedOwners.push_back(m_items[i].owner);
    }
  }
  const auto found = m_itemIndex.find(owner);
  if (found == m_itemIndex.end()) return std::nullopt;
  const Item& it = m_items[found->second];
  const Item& next = m_items[found->second + 1];
  return ItemSpan{it.first, next.first, it.before, next.before, next.owner};
}

void CanvasRecording::replaceItem(const void* owner, const CanvasRecording& calls)
{
  const std::optional<ItemSpan> span = item(owner);
  if (!span) return;
  const size_t index = m_itemIndex.at(owner);
  const size_t was = span->end - span->first;
  const size_t now = calls.size();
  // The calls both begin and end with stay where they are (thousands of marks of which a few
  // changed are not copied again).
  size_t head = 0;
  while (head < was && head < now && m_commands[span->first + head] == calls.command(head)) ++head;
  size_t tail = 0;
  while (tail < was - head && tail < now - head &&
         m_commands[span->first + was - 1 - tail] == calls.command(now - 1 - tail))
    ++tail;
  const size_t wasMiddle = was - head - tail;
  const size_t nowMiddle = now - head - tail;
  const auto at = m_commands.begin() + std::ptrdiff_t(span->first + head);
  if (nowMiddle < wasMiddle) m_commands.erase(at + std::ptrdiff_t(nowMiddle), at + std::ptrdiff_t(wasMiddle));
  if (nowMiddle > wasMiddle) m_commands.insert(at + std::ptrdiff_t(wasMiddle), nowMiddle - wasMiddle, Command{});
  for (size_t i = 0; i < nowMiddle; ++i) m_commands[span->first + head + i] = calls.command(head + i);
  m_count = m_count - was + now;
  for (size_t i = index + 1; i < m_items.size(); ++i) m_items[i].first = m_items[i].first - was + now;
}

void CanvasRecording::setStateAfter(const void* owner, const ItemState& s)
{
  if (!item(owner)) return;
  const size_t next = m_itemIndex.at(owner) + 1;
  m_items[next].before = s;
  if (next + 1 == m_items.size()) setState(s);
}

void CanvasRecording::checkIndex() const
{
  if (m_indexChecked) return;
  m_indexChecked = true;
  if (m_itemIndex.empty()) return;
  bool same = m_itemsClosed && m_items.size() == m_indexedOwners.size() + 1;
  for (size_t i = 0; same && i < m_indexedOwners.size(); ++i) same = m_items[i].owner == m_indexedOwners[i];
  if (!same) {
    m_itemIndex.clear();
    m_indexedOwners.clear();
  }
}

void CanvasRecording::renameItems(const std::vector<std::pair<const void*, const void*>>& renamed)
{
  if (renamed.empty()) return;
  checkIndex();
  if (m_itemIndex.empty() || renamed.size() * 8 > m_items.size()) {
    const std::unordered_map<const void*, const void*> to(renamed.begin(), renamed.end());
    for (Item& it : m_items) {
      if (!it.owner) continue;
      const auto found = to.find(it.owner);
      if (found != to.end()) it.owner = found->second;
    }
    m_itemIndex.clear();
    m_indexedOwners.clear();
    return;
  }
  // A few owners in a long recording: the index follows them instead of being made again. The old
  // names all go before the new ones come, as a new name may be an old one of another item.
  std::vector<std::pair<size_t, const void*>> moved;
  for (const auto& [was, now] : renamed) {
    const auto found = m_itemIndex.find(was);
    if (found == m_itemIndex.end()) continue;
    moved.emplace_back(found->second, now);
    m_itemIndex.erase(found);
  }
  for (const auto& [index, now] : moved) {
    m_items[index].owner = now;
    m_indexedOwners[index] = now;
    m_itemIndex[now] = index;
  }
}

std::optional<std::vector<CanvasRecording::Rows>> CanvasRecording::differingRows(std::span<const Command> was,
                                                                                 std::span<const Command> now,
                                                                                 size_t maxEdits, Columns* columns)
{
  // The calls both begin and end with need no search.
  size_t head = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
  size_t tail = 0;
  while (tail < was.size() - head && tail < now.size() - head &&
         was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  was = was.subspan(head, was.size() - head - tail);
  now = now.subspan(head, now.size() - head - tail);
  std::vector<Rows> rows;
  // The calls taken away and added between two runs of shared calls: where kept recordings are
  // among them, the calls inside are compared; otherwise each call counts.
  std::vector<const Command*> gone;
  std::vector<const Command*> came;
  const auto endOfChange = [&] {
    rowsOfChange(gone, came, maxEdits, rows, columns);
    gone.clear();
    came.clear();
  };
  if (was.empty() || now.empty()) {
    if (was.size() + now.size() > maxEdits) return std::nullopt;
    for (const Command& c : was) gone.push_back(&c);
    for (const Command& c : now) came.push_back(&c);
    endOfChange();
    return rows;
  }
  // The shortest edit script (Myers): after d edits, the furthest call of `was` reached on each
  // diagonal k = x - y, each step's furthest points kept to walk the script back.
  const long n = long(was.size());
  const long m = long(now.size());
  const long most = long(std::min<size_t>(maxEdits, size_t(n + m)));
  std::vector<long> reach(size_t(2 * most + 3), 0);
  const long centre = most + 1;
  std::vector<long> steps; // step d keeps diagonals -d .. d
  long edits = -1;
  for (long d = 0; d <= most && edits < 0; ++d) {
    for (long k = -d; k <= d; k += 2) {
      long x = (k == -d || (k != d && reach[size_t(centre + k - 1)] < reach[size_t(centre + k + 1)]))
                   ? reach[size_t(centre + k + 1)]
                   : reach[size_t(centre + k - 1)] + 1;
      long y = x - k;
      while (x < n && y < m && was[size_t(x)] == now[size_t(y)]) {
        ++x;
        ++y;
      }
      reach[size_t(centre + k)] = x;
      if (x >= n && y >= m) edits = d;
    }
    for (long k = -d; k <= d; ++k) steps.push_back(reach[size_t(centre + k)]);
  }
  if (edits < 0) return std::nullopt;
  // Step d's diagonal k stands at steps[d * d + k + d].
  const auto reached = [&steps](long d, long k) { return steps[size_t(d * d + k + d)]; };
  // The script walked back, each edit with whether shared calls follow it.
  struct Edit {
    bool added;
    size_t index;
    bool sharedAfter;
  };
  std::vector<Edit> script;
  long x = n;
  long y = m;
  for (long d = edits; d > 0; --d) {
    const long k = x - y;
    const bool down = k == -d || (k != d && reached(d - 1, k - 1) < reached(d - 1, k + 1));
    const long before = down ? k + 1 : k - 1;
    const long bx = reached(d - 1, before);
    const long by = bx - before;
    const long afterEdit = down ? bx : bx + 1;
    script.push_back({down, size_t(down ? by : bx), x > afterEdit});
    x = bx;
    y = by;
  }
  for (auto e = script.rbegin(); e != script.rend(); ++e) {
    if (e->added)
      came.push_back(&now[e->index]);
    else
      gone.push_back(&was[e->index]);
    if (e->sharedAfter) endOfChange();
  }
  endOfChange();
  return rows;
}

CanvasRecording::Command& CanvasRecording::add(Op op, float opacity)
{
  if (m_listener && m_count > 0 && m_count % kCommandsPerNotice == 0) m_listener->recorded(m_count);
  if (m_count == m_commands.size()) {
    if (m_listener && m_commands.size() == m_commands.capacity()) m_listener->moving();
    m_commands.emplace_back();
  }
  Command& c = m_commands[m_count++];
  c.op = op;
  c.stroke = stroke;
  c.fill = fillColor;
  // Only a text (and a marker's painter) reads the font size. Other calls keep none, so that a
  // label at another size drawn before a run of calls does not make every later one differ.
  c.fontSize = sizedOp(op) ? fontSize : 0.0f;
  c.opacity = opacity;
  // What the call does not set is cleared: a slot keeps the memory of an earlier recording's
  // call, and two recordings of the same calls must compare equal whatever their slots held.
  c.drawOpacity = 1.0f;
  c.a = {};
  c.b = {};
  c.rect = {};
  c.path.Clear();
  c.text.clear();
  c.marker = 0;
  c.tag = 0;
  // Every column unless the call says fewer.
  c.left = -kInfinity;
  c.right = kInfinity;
  // A picture of an earlier recording is let go.
  if (c.picture.tile) c.picture = {};
  return c;
}

void CanvasRecording::setRows(Command& c, float top, float bottom, float margin)
{
  // Rows the stroke, its mitred corners and antialiasing may reach; NaN reaches everywhere.
  const float lo = std::min(top, bottom) - margin;
  const float hi = std::max(top, bottom) + margin;
  c.top = std::isnan(lo) ? -kInfinity : lo;
  c.bottom = std::isnan(hi) ? kInfinity : hi;
}

void CanvasRecording::setBox(Command& c, const TRectF& box, float margin)
{
  setRows(c, box.Top, box.Bottom, margin);
  const float lo = std::min(box.Left, box.Right) - margin;
  const float hi = std::max(box.Left, box.Right) + margin;
  c.left = std::isnan(lo) ? -kInfinity : lo;
  c.right = std::isnan(hi) ? kInfinity : hi;
}

void CanvasRecording::clear(TAlphaColor color)
{
  Command& c = add(Op::Clear, 1.0f);
  c.fill = color;
  c.top = -kInfinity;
  c.bottom = kInfinity;
}

void CanvasRecording::drawLine(const TPointF& a, const TPointF& b, float opacity)
{
  Command& c = add(Op::Line, opacity);
  c.a = a;
  c.b = b;
  setBox(c, TRectF(std::min(a.x, b.x), a.y, std::max(a.x, b.x), b.y), stroke.thickness * 2.0f + 2.0f);
}

void CanvasRecording::drawPath(const TPathData& path, float opacity)
{
  drawPath(TPathData(path), opacity);
}

void CanvasRecording::fillPath(const TPathData& path, float opacity)
{
  fillPath(TPathData(path), opacity);
}

void CanvasRecording::drawPath(TPathData&& path, float opacity)
{
  Command& c = add(Op::Path, opacity);
  const TRectF r = path.GetBounds();
  c.path = std::move(path);
  setBox(c, r, stroke.thickness * 4.0f + 2.0f);
}

void CanvasRecording::drawLines(const TPathData& pairs, float opacity)
{
  drawLines(TPathData(pairs), opacity);
}

void CanvasRecording::drawLines(TPathData&& pairs, float opacity)
{
  Command& c = add(Op::Lines, opacity);
  const TRectF r = pairs.GetBounds();
  c.path = std::move(pairs);
  setBox(c, r, stroke.thickness * 4.0f + 2.0f);
}

void CanvasRecording::fillPath(TPathData&& path, float opacity)
{
  Command& c = add(Op::FillPath, opacity);
  const TRectF r = path.GetBounds();
  c.path = std::move(path);
  setBox(c, r, 2.0f);
}

void CanvasRecording::fillAndDrawPath(TPathData&& path, float fillOpacity, float drawOpacity)
{
  Command& c = add(Op::FillAndDrawPath, fillOpacity);
  c.drawOpacity = drawOpacity;
  const TRectF r = path.GetBounds();
  c.path = std::move(path);
  // The rows and columns of the fill and of the outline together.
  setBox(c, r, 2.0f);
  const TRectF fill(c.left, c.top, c.right, c.bottom);
  setBox(c, r, stroke.thickness * 4.0f + 2.0f);
  c.top = std::min(c.top, fill.Top);
  c.bottom = std::max(c.bottom, fill.Bottom);
  c.left = std::min(c.left, fill.Left);
  c.right = std::max(c.right, fill.Right);
}

void CanvasRecording::fillPathWithPicture(const TPathData& path, const CanvasPictureFill& fill, float opacity)
{
  Command& c = add(Op::PictureFill, opacity);
  const TRectF r = path.GetBounds();
  c.path = path;
  c.picture = fill;
  setBox(c, r, 2.0f);
}

void CanvasRecording::drawRect(const TRectF& rect, float opacity)
{
  Command& c = add(Op::Rect, opacity);
  c.rect = rect;
  setBox(c, rect, stroke.thickness * 2.0f + 2.0f);
}

void CanvasRecording::fillRect(const TRectF& rect, float opacity)
{
  Command& c = add(Op::FillRect, opacity);
  c.rect = rect;
  setBox(c, rect, 2.0f);
}

void CanvasRecording::drawEllipse(const TRectF& rect, float opacity)
{
  Command& c = add(Op::Ellipse, opacity);
  c.rect = rect;
  setBox(c, rect, stroke.thickness * 2.0f + 2.0f);
}

void CanvasRecording::fillEllipse(const TRectF& rect, float opacity)
{
  Command& c = add(Op::FillEllipse, opacity);
  c.rect = rect;
  setBox(c, rect, 2.0f);
}

TPointF CanvasRecording::textExtent(std::string_view text) const
{
  const float saved = m_measure->fontSize;
  m_measure->fontSize = fontSize;
  const TPointF size = m_measure->textExtent(text);
  m_measure->fontSize = saved;
  return size;
}

TPathData CanvasRecording::textOutline(std::string_view text) const
{
  const float saved = m_measure->fontSize;
  m_measure->fontSize = fontSize;
  TPathData outline = m_measure->textOutline(text);
  m_measure->fontSize = saved;
  return outline;
}

void CanvasRecording::fillText(const TRectF& rect, std::string_view text, float opacity)
{
  Command& c = add(Op::Text, opacity);
  c.rect = rect;
  c.text.assign(text);
  // The line is centred on the rectangle, inside it or standing out of it. With its measured
  // size, it reaches that far from the centre, and a margin further for glyphs past the
  // measure, the rounding of the rectangle and antialiasing; unmeasured, it may stand out of
  // the rectangle by up to a line height all round.
  const TPointF size = textExtent(text);
  if (size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y)) {
    const float margin = fontSize * 0.5f + 2.0f;
    const TPointF centre{(rect.Left + rect.Right) / 2.0f, (rect.Top + rect.Bottom) / 2.0f};
    setBox(c, TRectF(centre.x, centre.y, centre.x, centre.y), size.x * 0.6f + margin);
    setRows(c, centre.y, centre.y, size.y * 0.5f + margin);
  } else {
    setBox(c, rect, fontSize * 2.0f + 2.0f);
    c.left = -kInfinity;
    c.right = kInfinity;
  }
}

void CanvasRecording::addMarker(int id, const TRectF& area, uint64_t tag)
{
  Command& c = add(Op::Marker, 1.0f);
  c.marker = id;
  c.tag = tag;
  c.rect = area;
  setRows(c, area.Top, area.Bottom, 1.0f);
}

CanvasRecording::Reach CanvasRecording::reach() const
{
  Reach r;
  for (size_t i = 0; i < m_count; ++i) {
    r.top = std::min(r.top, m_commands[i].top);
    r.bottom = std::max(r.bottom, m_commands[i].bottom);
    r.left = std::min(r.left, m_commands[i].left);
    r.right = std::max(r.right, m_commands[i].right);
  }
  return r;
}

void CanvasRecording::addRecording(std::shared_ptr<const CanvasRecording> kept, uint64_t tag)
{
  const Reach r = kept->reach();
  addRecording(std::move(kept), tag, r);
}

void CanvasRecording::addRecording(std::shared_ptr<const CanvasRecording> kept, uint64_t tag, const Reach& reach)
{
  Command& c = add(Op::Recording, 1.0f);
  c.tag = tag;
  c.picture.tile = std::move(kept);
  c.top = reach.top;
  c.bottom = reach.bottom;
  c.left = reach.left;
  c.right = reach.right;
}

size_t CanvasRecording::drawCalls() const
{
  size_t calls = 0;
  for (size_t i = 0; i < m_count; ++i)
    calls += m_commands[i].op == Op::Recording
                 ? static_cast<const CanvasRecording&>(*m_commands[i].picture.tile).drawCalls()
                 : 1;
  return calls;
}

bool CanvasRecording::sameCommands(const CanvasRecording& other) const
{
  return m_count == other.m_count &&
         std::equal(m_commands.begin(), m_commands.begin() + std::ptrdiff_t(m_count), other.m_commands.begin());
}

std::optional<std::vector<CanvasRecording::Rows>> CanvasRecording::changedRows(const CanvasRecording& before) const
{
  const std::span<const Command> now(m_commands.data(), m_count);
  const std::span<const Command> was(before.m_commands.data(), before.m_count);
  std::vector<Rows> rows;
  const auto touched = [&rows](const Command& c) { rows.push_back({c.top, c.bottom}); };
  // The calls both lists share, kept in the same order, paint the same in every row no other call
  // reaches: only the calls left over are touched. The lists are walked together; where they
  // part, the nearest place a little further on where they agree again is looked for (the calls
  // passed over are the ones added, taken away or changed), so that a call taken out of the
  // middle or put in does not make every later call count as changed.
  const auto agreeFrom = [&](size_t i, size_t j) {
    for (size_t k = 0; k < kAgreeingCalls; ++k) {
      if (i + k >= now.size() || j + k >= was.size()) return k > 0;
      if (!(now[i + k] == was[j + k])) return false;
    }
    return true;
  };
  const size_t total = std::max(now.size(), was.size());
  // Looking further on costs comparisons; past this many, differing calls are taken one for one.
  size_t searchBudget = 4 * total + 4096;
  size_t differing = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < now.size() || j < was.size()) {
    if (i < now.size() && j < was.size() && now[i] == was[j]) {
      ++i;
      ++j;
      continue;
    }
    size_t skipNow = i < now.size() ? 1 : 0;
    size_t skipWas = j < was.size() ? 1 : 0;
    if (skipNow == 1 && skipWas == 1) {
      bool found = false;
      for (size_t step = 1; step <= 2 * kAgreeReach && !found && searchBudget > 0; ++step)
        for (size_t a = step > kAgreeReach ? step - kAgreeReach : 0; a <= std::min(step, kAgreeReach); ++a) {
          const size_t b = step - a;
          if (i + a >= now.size() || j + b >= was.size()) continue;
          if (searchBudget > 0) --searchBudget;
          if (now[i + a] == was[j + b] && agreeFrom(i + a, j + b)) {
            skipNow = a;
            skipWas = b;
            found = true;
            break;
          }
        }
      // A longer run of calls added or taken away (the marks of a shape with many intersections).
      for (size_t a = kAgreeReach + 1; !found && a <= kAgreeFarReach && searchBudget > 0; ++a) {
        searchBudget -= std::min<size_t>(searchBudget, 2);
        if (i + a < now.size() && now[i + a] == was[j] && agreeFrom(i + a, j)) {
          skipNow = a;
          skipWas = 0;
          found = true;
        } else if (j + a < was.size() && now[i] == was[j + a] && agreeFrom(i, j + a)) {
          skipNow = 0;
          skipWas = a;
          found = true;
        }
      }
    } else {
      // One list has ended: the rest of the other is what was added or taken away.
      skipNow = now.size() - i;
      skipWas = was.size() - j;
    }
    const auto keptAmong = [](std::span<const Command> calls) {
      return std::any_of(calls.begin(), calls.end(), [](const Command& c) { return c.op == Op::Recording; });
    };
    if (keptAmong(now.subspan(i, skipNow)) || keptAmong(was.subspan(j, skipWas))) {
      // Kept recordings that gave way to others: the calls inside them are compared.
      std::vector<const Command*> gone, came;
      for (size_t k = 0; k < skipWas; ++k) gone.push_back(&was[j + k]);
      for (size_t k = 0; k < skipNow; ++k) came.push_back(&now[i + k]);
      rowsOfChange(gone, came, kKeptCallsCompared, rows);
    } else {
      for (size_t k = 0; k < skipNow; ++k) touched(now[i + k]);
      for (size_t k = 0; k < skipWas; ++k) touched(was[j + k]);
    }
    i += skipNow;
    j += skipWas;
    // Most calls differ (a new view): the change reaches everywhere. A long run of calls that
    // mostly differ tells it early, before the rest are compared.
    differing += std::max(skipNow, skipWas);
    if (differing * 2 > total || (differing > kManyDifferingCalls && differing * 2 > std::max(i, j) + 1))
      return std::nullopt;
  }
  std::sort(rows.begin(), rows.end(), [](const Rows& a, const Rows& b) { return a.top < b.top; });
  std::vector<Rows> merged;
  for (const Rows& r : rows) {
    if (!std::isfinite(r.top) || !std::isfinite(r.bottom)) return std::nullopt;
    if (!merged.empty() && r.top <= merged.back().bottom)
      merged.back().bottom = std::max(merged.back().bottom, r.bottom);
    else
      merged.push_back(r);
  }
  return merged;
}

void CanvasRecording::replay(CanvasPainter& target, float top, float bottom, const MarkerPainter& onMarker, float left,
                             float right) const
{
  replay(target, 0, m_count, top, bottom, onMarker, left, right);
}

void CanvasRecording::replay(CanvasPainter& target, size_t first, size_t last, float top, float bottom,
                             const MarkerPainter& onMarker, float left, float right) const
{
  for (size_t i = first; i < last; ++i) {
    const Command& c = m_commands[i];
    if (c.bottom < top || c.top > bottom || c.right < left || c.left > right) continue;
    replayOne(c, target, top, bottom, onMarker, left, right);
  }
}

void CanvasRecording::replayCommand(size_t index, CanvasPainter& target, const MarkerPainter& onMarker) const
{
  replayOne(m_commands[index], target, -kInfinity, kInfinity, onMarker, -kInfinity, kInfinity);
}

void CanvasRecording::replayOne(const Command& c, CanvasPainter& target, float top, float bottom,
                                const MarkerPainter& onMarker, float left, float right) const
{
  target.stroke = c.stroke;
  target.fillColor = c.fill;
  if (sizedOp(c.op)) target.fontSize = c.fontSize;
  switch (c.op) {
  case Op::Clear:
    target.clear(c.fill);
    break;
  case Op::Line:
    target.drawLine(c.a, c.b, c.opacity);
    break;
  case Op::Path:
    target.drawPath(c.path, c.opacity);
    break;
  case Op::FillPath:
    target.fillPath(c.path, c.opacity);
    break;
  case Op::PictureFill:
    target.fillPathWithPicture(c.path, c.picture, c.opacity);
    break;
  case Op::Rect:
    target.drawRect(c.rect, c.opacity);
    break;
  case Op::FillRect:
    target.fillRect(c.rect, c.opacity);
    break;
  case Op::Ellipse:
    target.drawEllipse(c.rect, c.opacity);
    break;
  case Op::FillEllipse:
    target.fillEllipse(c.rect, c.opacity);
    break;
  case Op::Text:
    target.fillText(c.rect, c.text, c.opacity);
    break;
  case Op::Marker:
    if (onMarker) onMarker(c, target);
    break;
  case Op::Lines:
    target.drawLines(c.path, c.opacity);
    break;
  case Op::FillAndDrawPath:
    target.fillPath(c.path, c.opacity);
    target.drawPath(c.path, c.drawOpacity);
    break;
  case Op::Recording:
    // The kept calls that may touch the same rows.
    static_cast<const CanvasRecording&>(*c.picture.tile).replay(target, top, bottom, onMarker, left, right);
    break;
  }
}

} // namespace skivora
