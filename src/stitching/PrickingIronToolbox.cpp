/*
 * Holds a chosen index into a group list that it only borrows, and carries values between plain
 * inputs and the chosen group's iron. Values go out through InputsOfGroup and come back through
 * apply, which writes nothing until the blade text has parsed. Toolbox methods that add, delete,
 * move or apply set the updated flag and leave the index on a valid group or on none. The two
 * preview functions keep no state and turn an iron and a box size into a scale, an offset and hole
 * centres.
 */
#include "stitching/PrickingIronToolbox.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace skivora {
namespace {

// A strip preview never draws more holes than this, whatever the pitch.
constexpr int kMaxStripHoles = 1000;

// A whole number with an optional sign that fits an Int32.
bool readWholeNumber(std::string_view piece, int32_t& out)
{
  // std::from_chars takes a leading minus but no plus, so a plus is dropped first: "+4" reads as
  // 4.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return false;
  const char* end = piece.data() + piece.size();
  const auto [ptr, ec] = std::from_chars(piece.data(), end, out);
  // Requiring the whole piece to be consumed refuses "3x", where parsing stops at the x; a number
  // too large for the type comes back as an error code.
  return ec == std::errc() && ptr == end;
}

} // namespace

const char* BladeTextErrorKey(BladeTextError error)
{
  switch (error) {
  case BladeTextError::NotWholeNumbers:
    return "bladeformaterror";
  case BladeTextError::BelowOne:
    return "bladeformaterror2";
  case BladeTextError::None:
    break;
  }
  return "";
}

BladeCountsText ParseBladeCounts(std::string_view text)
{
  BladeCountsText result;
  size_t start = 0;
  while (true) {
    const size_t cut = text.find_first_of(" ,", start);
    // Without a further separator the piece runs to the end of the text. "2,4" is cut at 1, giving
    // "2", and then yields "4" from position 2. A trailing separator leaves an empty last piece,
    // so "2 " is refused.
    const std::string_view piece = text.substr(start, cut == std::string_view::npos ? cut : cut - start);
    int32_t n = 0;
    if (!readWholeNumber(piece, n)) return {{}, BladeTextError::NotWholeNumbers};
    result.counts.push_back(n);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  // Tested only after the loop, so a malformed piece wins over a low number: "0 x" reports
  // NotWholeNumbers.
  if (std::any_of(result.counts.begin(), result.counts.end(), [](int32_t n) { return n < 1; }))
    return {{}, BladeTextError::BelowOne};
  return result;
}

std::string JoinBladeCounts(const std::vector<int32_t>& counts)
{
  std::string text;
  for (int32_t n : counts) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return text;
}

PrickingIronInputs InputsOfGroup(const TPrickingIronGroup& group)
{
  const TPrickingIron& iron = group.PrickingIron();
  PrickingIronInputs in;
  in.name = iron.FName;
  in.kindIndex = BladeTypeToIndex(iron.FBladeType);
  in.widthMm = iron.FWidth;
  in.heightMm = iron.FHeight;
  in.angle = iron.FAngle;
  in.pitchMm = iron.FPitch;
  in.bladeText = JoinBladeCounts(group.AvailableBlades());
  return in;
}

// Writes into the existing iron instead of replacing it, because holes share that object and would
// otherwise keep the old values.
void StoreInputsToIron(const PrickingIronInputs& inputs, TPrickingIron& iron)
{
  iron.FName = inputs.name;
  iron.FBladeType = IndexToBladeType(inputs.kindIndex);
  iron.FWidth = inputs.widthMm;
  iron.FHeight = inputs.heightMm;
  iron.FPitch = inputs.pitchMm;
  iron.FAngle = inputs.angle;
}

TPrickingIronGroup* PrickingIronToolbox::selectedGroup() const
{
  // Only the lower bound is tested here, so the index must stay below the list size. Code that
  // shortens the list through groups() has to select again.
  return m_selected >= 0 ? m_groups[size_t(m_selected)].get() : nullptr;
}

void PrickingIronToolbox::select(int index)
{
  m_selected = index >= 0 && index < int(m_groups.size()) ? index : -1;
  // Pending edits end even when the same index is chosen again.
  m_pending = false;
}

bool PrickingIronToolbox::canDelete() const
{
  const TPrickingIronGroup* group = selectedGroup();
  return group && !group->FIsSystemGroup;
}

int PrickingIronToolbox::addNewGroup()
{
  m_groups.push_back(std::make_unique<TPrickingIronGroup>(false));
  m_updated = true;
  // Must follow the push_back, since select checks the index against the current list size.
  select(int(m_groups.size()) - 1);
  return m_selected;
}

PrickingIronToolbox::DeleteOutcome PrickingIronToolbox::deleteSelected()
{
  const TPrickingIronGroup* group = selectedGroup();
  if (!group) return DeleteOutcome::NothingChosen;
  if (group->FIsSystemGroup) return DeleteOutcome::SystemGroup;
  // Erasing frees the group, so the local pointer must not be used after this. The old index would
  // now name the following group, which is why select(-1) comes next.
  m_groups.erase(m_groups.begin() + m_selected);
  m_updated = true;
  select(-1);
  return DeleteOutcome::Deleted;
}

bool PrickingIronToolbox::moveSelected(int delta)
{
  if (m_selected < 0) return false;
  const int target = m_selected + delta;
  if (target < 0 || target >= int(m_groups.size())) return false;
  auto moved = std::move(m_groups[size_t(m_selected)]);
  m_groups.erase(m_groups.begin() + m_selected);
  // The target is the final index, counted with the moved group already taken out, so one formula
  // serves both directions. Moving B down in A B C leaves A C, and inserting at 2 gives A C B.
  m_groups.insert(m_groups.begin() + target, std::move(moved));
  // Set directly and not through select, so that pending edits survive a move.
  m_selected = target;
  m_updated = true;
  return true;
}

BladeTextError PrickingIronToolbox::apply(const PrickingIronInputs& inputs)
{
  TPrickingIronGroup* group = selectedGroup();
  if (!group) return BladeTextError::None;
  // Parsed before anything is written, so a refused text leaves both the blade list and the iron
  // as they were.
  const BladeCountsText blades = ParseBladeCounts(inputs.bladeText);
  if (blades.error != BladeTextError::None) return blades.error;
  group->replaceBladeCounts(blades.counts);
  StoreInputsToIron(inputs, group->PrickingIron());
  m_pending = false;
  m_updated = true;
  return BladeTextError::None;
}

std::string DeleteGroupQuestion(std::string_view langId, std::string_view translated, std::string_view name)
{
  // The Japanese text is joined on as it stands, without a question mark being added.
  if (langId == "ja") return std::string(name) + std::string(translated);
  return std::string(translated) + std::string(name) + "?";
}

IronPreviewLayout MagnifiedHolePreview(const TPrickingIron& iron, bool showAxis, float boxWidth, float boxHeight)
{
  IronPreviewLayout layout;
  layout.rulerLen = showAxis ? 3.0f : 0.0f;
  const float largest = std::max({layout.rulerLen, iron.FWidth, iron.FHeight});
  // With no axis marks and no blade size there is nothing to scale by; returning here avoids a
  // division by zero and leaves the layout without holes.
  if (!(largest > 0)) return layout;
  // In a 300 pixel box with the marks shown, a 1 by 2 mm blade gives largest 3 and a scale of 285
  // / 3 = 95 pixels per millimetre.
  layout.scale = boxWidth * 0.95f / largest;
  layout.offset = {boxWidth / 2, boxHeight / 2};
  layout.centres.push_back({0, 0});
  return layout;
}

IronPreviewLayout StripHolePreview(const TPrickingIron& inputs, float selectedPitch, bool horizontal, float boxWidth,
                                   float boxHeight)
{
  IronPreviewLayout layout;
  const float size = std::max(inputs.FWidth, inputs.FHeight);
  if (!(selectedPitch != 0) || !(inputs.FPitch > 0) || !(size > 0)) return layout;
  const float across = horizontal ? boxHeight : boxWidth;
  const float along = horizontal ? boxWidth : boxHeight;
  layout.scale = across * 0.8f / size;
  layout.rotation = horizontal ? -90.0f : 0.0f;
  layout.offset = horizontal ? TPointF(across / 2, across / 2) : TPointF(across / 2, 0);
  // The row starts one blade size in (the horizontal strip: one blade width).
  const float first = horizontal ? inputs.FWidth : size;
  for (int i = 0; i < kMaxStripHoles; ++i) {
    // Worked out from the index and not by repeated adding, so rounding errors do not build up
    // along the row.
    const float at = first + float(i) * inputs.FPitch;
    // For a vertical strip 40 wide and 160 long, a 2 mm blade gives scale 16. With pitch 4 the
    // centres 2 and 6 land at 32 and 96; the next, 10, reaches 160 and ends the row.
    if (!(at * layout.scale < along)) break;
    layout.centres.push_back(horizontal ? TPointF(at, 0) : TPointF(0, at));
  }
  return layout;
}

} // namespace skivora
