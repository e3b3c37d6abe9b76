/*
 * Holds the palette of line styles, each with a colour for dark and for light backgrounds, a
 * thickness and a dash, and hands them to shapes. One entry is flagged as selected, and the
 * current pen m_pen is a copy of its values. Changes to an entry or to the background mode
 * therefore reach the pen only through SelectPalette or refreshCurrentPen. Shapes likewise get
 * copies, plus the entry's index, by which they are later traced back to it.
 */
#include "canvas/LinePalette.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <array>
#include <set>

namespace skivora {
namespace {

struct DefaultEntry {
  TAlphaColor dark;
  TAlphaColor white;
  float thickness;
  std::optional<TStrokeDash> dash; // nullopt: the entry keeps its dash
};

constexpr auto kKeeps = std::nullopt;
// Row n belongs to entry n. Shapes store these positions and hint() names some of them, so rows
// must not be reordered. A row left out would not fail to compile but leave zeros at the end.
const std::array<DefaultEntry, LinePalette::kEntryCount> kDefaults{{
    {0xFF00FFFF, 0xFF00008B, 1.5f, kKeeps},
    {0xFF00FF00, 0xFF006400, 1.5f, kKeeps},
    {0xFFFFFFFF, 0xFF000000, 1.2f, kKeeps},
    {0xFFFFFF00, 0xFFBDB76B, 1.1f, TStrokeDash::Dash},
    {0xFFEE82EE, 0xFF9400D3, 1.5f, TStrokeDash::Dot},
    {0xFF808080, 0xFFA9A9A9, 1.8f, TStrokeDash::DashDot},
    {0xFF808080, 0xFFA9A9A9, 1.8f, TStrokeDash::DashDotDot},
    {0xFFFFA500, 0xFFFF8C00, 1.5f, kKeeps},
    {0xFFA52A2A, 0xFFE9967A, 1.8f, TStrokeDash::Dash},
    {0xFFFFC0CB, 0xFF8B008B, 1.5f, TStrokeDash::Dash},
    {0xFFFF0000, 0xFFFF0000, 1.5f, kKeeps},
    {0xFF000077, 0xFF000077, 1.5f, kKeeps},
    {0xFF0000BB, 0xFF0000BB, 1.5f, kKeeps},
    {0xFF0000FF, 0xFF0000FF, 1.5f, kKeeps},
    {0xFF007700, 0xFF007700, 1.5f, kKeeps},
    {0xFF0077BB, 0xFF0077BB, 1.5f, kKeeps},
    {0xFF00BB00, 0xFF00BB00, 1.5f, kKeeps},
    {0xFF00BB77, 0xFF00BB77, 1.5f, kKeeps},
    {0xFF00BBBB, 0xFF00BBBB, 1.5f, kKeeps},
    {0xFF770000, 0xFF770000, 1.5f, kKeeps},
    {0xFF770077, 0xFF770077, 1.5f, kKeeps},
    {0xFF7700BB, 0xFF7700BB, 1.5f, kKeeps},
    {0xFF777700, 0xFF777700, 1.5f, kKeeps},
    {0xFF777777, 0xFF777777, 1.5f, kKeeps},
    {0xFF7777BB, 0xFF7777BB, 1.5f, kKeeps},
    {0xFF77BB00, 0xFF77BB00, 1.5f, kKeeps},
    {0xFF77BB77, 0xFF77BB77, 1.5f, kKeeps},
    {0xFF77BBBB, 0xFF77BBBB, 1.5f, kKeeps},
    {0xFFBB0000, 0xFFBB0000, 1.5f, kKeeps},
    {0xFFBB0077, 0xFFBB0077, 1.5f, kKeeps},
    {0xFFBB00BB, 0xFFBB00BB, 1.5f, kKeeps},
    {0xFFBB7700, 0xFFBB7700, 1.5f, kKeeps},
    {0xFFBB7777, 0xFFBB7777, 1.5f, kKeeps},
    {0xFFBB77BB, 0xFFBB77BB, 1.5f, kKeeps},
    {0xFFBBBB77, 0xFFBBBB77, 1.5f, kKeeps},
    {0xFFBBBBBB, 0xFFBBBBBB, 1.5f, kKeeps},
    {0xFFFFFFFF, 0xFFD2691E, 1.0f, TStrokeDash::Dot},
    {0xFFEE82EE, 0xFFEE82EE, 1.5f, TStrokeDash::Dash},
    {0xFFFFFFFF, 0xFF000000, 2.0f, TStrokeDash::Solid},
    {0xFFFF00FF, 0xFFFF40FF, 1.5f, TStrokeDash::Solid},
}};

int hexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One bad digit makes the whole byte 0: "1F" gives 31, "G5" gives 0.
uint8_t hexByte(char high, char low)
{
  const int h = hexDigit(high);
  const int l = hexDigit(low);
  if (h < 0 || l < 0) return 0;
  return uint8_t(h * 16 + l);
}

} // namespace

// Sets the colour of the background mode now in force; the other mode's colour stays.
void TDrawPallet::SetColor(TAlphaColor value)
{
  if (FIsBlackBackgroundMode)
    FColor_BlackMode = value;
  else
    FColor_WhiteMode = value;
}

// The alpha is dropped: 0xFFFFA500 becomes "#FFA500".
std::string ColorToHexText(TAlphaColor color)
{
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (uint8_t byte : {redOf(color), greenOf(color), blueOf(color)}) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<TAlphaColor> HexTextToColor(std::string_view text)
{
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Only the length can make the conversion fail. Characters that are no hex digits read as 00
  // through hexByte, and the result is fully opaque.
  if (text.size() != 6) return std::nullopt;
  return makeAlphaColor(0xFF, hexByte(text[0], text[1]), hexByte(text[2], text[3]), hexByte(text[4], text[5]));
}

LinePalette::LinePalette()
{
  m_entries.reserve(kEntryCount);
  for (int i = 0; i < kEntryCount; ++i) m_entries.push_back(std::make_unique<TDrawPallet>());
  // Has to come before refreshCurrentPen, which leaves the pen alone when no entry is selected.
  m_entries[0]->FIsSelected = true;
  applyDefaults();
  refreshCurrentPen();
}

// Null gives -1 as well, which is how GetSelectedPalletIndex reports that nothing is selected.
int LinePalette::indexOf(const TDrawPallet* entry) const
{
  for (int i = 0; i < size(); ++i)
    if (m_entries[size_t(i)].get() == entry) return i;
  return -1;
}

void LinePalette::applyDefaults()
{
  for (int i = 0; i < size(); ++i) {
    TDrawPallet& e = *m_entries[size_t(i)];
    const DefaultEntry& d = kDefaults[size_t(i)];
    e.FColor_BlackMode = d.dark;
    e.FColor_WhiteMode = d.white;
    e.FThickness = d.thickness;
    // Entries marked kKeeps hold on to whatever dash they have, even one set by the user.
    if (d.dash) e.FDash = *d.dash;
  }
}

void LinePalette::ResetPalettes(bool visible)
{
  for (auto& e : m_entries) e->FIsVisible = visible;
  SelectPalette(*m_entries[0]);
}

TDrawPallet* LinePalette::GetSelectedPallet() const
{
  TDrawPallet* found = nullptr;
  for (const auto& e : m_entries)
    if (e->FIsSelected) found = e.get();
  return found;
}

int LinePalette::GetSelectedPalletIndex() const
{
  return indexOf(GetSelectedPallet());
}

// The entry must belong to this palette: flags are set by comparing addresses, so a foreign one
// would leave nothing selected, and m_lastChosen keeps the pointer.
void LinePalette::SelectPalette(TDrawPallet& entry)
{
  for (auto& e : m_entries) e->FIsSelected = e.get() == &entry;
  m_pen = {entry.GetColor(), entry.FThickness, entry.FDash};
  m_lastChosen = &entry;
}

void LinePalette::refreshCurrentPen()
{
  if (const TDrawPallet* e = GetSelectedPallet()) m_pen = {e->GetColor(), e->FThickness, e->FDash};
}

TDrawPallet* LinePalette::GetPalletOfShape(const TSK_Path& shape) const
{
  if (isKind(shape, TShapeKind::StitchHole)) return m_entries[kStitchHoleEntry].get();
  // A stored index of 1 or more settles it, with null if it is out of range. Index 0 does not
  // count as an answer, so such shapes are matched by their look.
  if (shape.FPalletIndex >= 1)
    return contains(shape.FPalletIndex) ? m_entries[size_t(shape.FPalletIndex)].get() : nullptr;
  // Colour and dash together go first, since entries can share a colour. With the dark defaults,
  // 0xFF808080 with DashDotDot finds entry 6; with Solid, the colour alone finds entry 5.
  for (const auto& e : m_entries)
    if (e->GetColor() == shape.FColor && e->FDash == shape.FDash) return e.get();
  for (const auto& e : m_entries)
    if (e->GetColor() == shape.FColor) return e.get();
  return nullptr;
}

void LinePalette::TogglePaletteShapes(TDrawPallet& entry, TShapeList& document)
{
  entry.FIsVisible = !entry.FIsVisible;
  // Showing an entry again does not bring back the selection that hiding it removed.
  if (entry.FIsVisible) return;
  const int index = indexOf(&entry);
  for (TSK_Path* shape : document)
    if (shape->FSelected && shape->FPalletIndex == index) shape->SetSelected(false);
}

std::vector<TSK_Path*> LinePalette::applyToSelection(int entryIndex, const TShapeList& document) const
{
  std::vector<TSK_Path*> changed;
  if (!contains(entryIndex)) return changed;
  const TDrawPallet& e = *m_entries[size_t(entryIndex)];
  std::set<int32_t> mandalasDone;
  for (TSK_Path* shape : document) {
    if (!shape->FSelected || isKind(*shape, TShapeKind::StitchHole)) continue;
    // Only the first selected shape of each mandala is changed and returned. Selected shapes with
    // the IDs 0, 7, 7, 0 yield the first, second and fourth.
    if (shape->FMandalaID > 0 && !mandalasDone.insert(shape->FMandalaID).second) continue;
    shape->FPalletIndex = entryIndex;
    shape->FColor = e.GetColor();
    shape->FThickness = e.FThickness;
    shape->FDash = e.FDash;
    changed.push_back(shape);
  }
  return changed;
}

void LinePalette::setBlackBackgroundMode(bool black)
{
  for (auto& e : m_entries) e->FIsBlackBackgroundMode = black;
}

std::string LinePalette::hint(int index)
{
  switch (index) {
  case 36:
    return "#37 Stitching Hole";
  case 37:
    return "#38 Boundary";
  case 38:
    return "#39 Scale";
  case 39:
    return "#40 Offset Preview";
  default:
    break;
  }
  // Two digits counted from 1: index 8 gives "#09". The arithmetic holds up to 99.
  const int n = index + 1;
  return std::string("#") + char('0' + n / 10) + char('0' + n % 10);
}

std::optional<int> LinePalette::entryForDigitKey(char key)
{
  if (key >= '1' && key <= '9') return key - '1';
  // The 0 key stands after 9 and means the tenth entry, index 9.
  if (key == '0') return 9;
  return std::nullopt;
}

PaletteEntrySettings LinePalette::paletteEntrySettings(int index) const
{
  // An index out of range throws std::out_of_range; a negative one does too, as it turns into a
  // huge size_t.
  const TDrawPallet& e = *m_entries.at(size_t(index));
  return {e.FThickness, e.FColor_BlackMode, e.FColor_WhiteMode, e.FDash, e.FIgnoreInPrinting};
}

// Writes both background colours whatever the mode, and leaves visibility and selection alone.
// Call refreshCurrentPen afterwards if the entry is the selected one.
void LinePalette::setPaletteEntrySettings(int index, const PaletteEntrySettings& entry)
{
  TDrawPallet& e = *m_entries.at(size_t(index));
  e.FThickness = entry.thickness;
  e.FColor_BlackMode = entry.color;
  e.FColor_WhiteMode = entry.colorW;
  e.FDash = entry.dash;
  e.FIgnoreInPrinting = entry.notForPrint;
}

} // namespace skivora
