#pragma once
// The line-type palette: 40 entries, each with a colour for the dark and for the white
// background, a thickness, a dash and two flags. Shapes refer to an entry by FPalletIndex and
// also keep their own copy of colour, thickness and dash.
#include "document/Options.h"
#include "platform/AlphaColor.h"
#include "platform/StrokeDash.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

// One palette entry.
class TDrawPallet {
public:
  float FThickness = 2.0f;
  TStrokeDash FDash = TStrokeDash::Solid;
  bool FIsSelected = false;
  bool FIgnoreInPrinting = false;
  bool FIsVisible = true;
  bool FIsBlackBackgroundMode = true;
  TAlphaColor FColor_BlackMode = 0xFFFFFFFF;
  TAlphaColor FColor_WhiteMode = 0xFF000000;

  // The colour of the background mode in force.
  TAlphaColor GetColor() const { return FIsBlackBackgroundMode ? FColor_BlackMode : FColor_WhiteMode; }
  // Writes only the colour of the mode in force.
  void SetColor(TAlphaColor value);
  void copyFrom(const TDrawPallet& other) { *this = other; }
};

// "#RRGGBB" with upper-case digits; alpha is dropped.
std::string ColorToHexText(TAlphaColor color);
// Six hexadecimal digits, optionally after one "#", in either case: an opaque colour. A pair
// that is not hexadecimal reads as 0. nullopt for any other length.
std::optional<TAlphaColor> HexTextToColor(std::string_view text);

// The style new shapes get: the current entry's colour in force, thickness and dash.
struct CurrentPen {
  TAlphaColor color = 0;
  float thickness = 0.0f;
  TStrokeDash dash = TStrokeDash::Solid;
};

class LinePalette : public PaletteSettingsAccess {
public:
  static constexpr int kEntryCount = 40;
  // Stitching holes belong to this entry whatever their own index.
  static constexpr int kStitchHoleEntry = 36;
  // The entry whose stroke the scale bar uses.
  static constexpr int kScaleEntry = 38;

  // The 40 entries with their defaults; entry 0 current.
  LinePalette();
  LinePalette(const LinePalette&) = delete;
  LinePalette& operator=(const LinePalette&) = delete;

  int size() const { return int(m_entries.size()); }
  TDrawPallet& operator[](int index) { return *m_entries[size_t(index)]; }
  const TDrawPallet& operator[](int index) const { return *m_entries[size_t(index)]; }
  bool contains(int index) const { return index >= 0 && index < size(); }
  int indexOf(const TDrawPallet* entry) const;

  // Writes both colours and the thickness of every entry, and the dashes the defaults name;
  // other dashes, visibility, print flags and the current entry stay.
  void applyDefaults();
  // Every entry shown (or hidden) and entry 0 current.
  void ResetPalettes(bool visible);

  // The last entry marked current, null when none.
  TDrawPallet* GetSelectedPallet() const;
  int GetSelectedPalletIndex() const;
  // Makes the entry current and takes the pen from it.
  void SelectPalette(TDrawPallet& entry);
  // Takes the pen again from the current entry (after the editor changed it).
  void refreshCurrentPen();
  const CurrentPen& currentPen() const { return m_pen; }
  TDrawPallet* selectedPalette() const { return m_lastChosen; }
  // The entry a right click chose, for the palette menu.
  void setSelectedPalette(TDrawPallet* entry) { m_lastChosen = entry; }

  // The shape's entry: entry 36 for a stitching hole; the indexed entry for an index of 1 or
  // more; by colour and dash, then by colour alone, for an index below 1. An index beyond the
  // palette (from a damaged file) has no entry.
  TDrawPallet* GetPalletOfShape(const TSK_Path& shape) const;

  // Shows or hides the entry's line type; hiding deselects the selected shapes of that index.
  void TogglePaletteShapes(TDrawPallet& entry, TShapeList& document);
  // Gives the entry's line type to the selected shapes except stitching holes; of the selected
  // copies of one mandala only the first is changed (the caller regenerates the others). Returns
  // the shapes changed.
  std::vector<TSK_Path*> applyToSelection(int entryIndex, const TShapeList& document) const;

  // Every entry takes the background mode; the colours in force follow it.
  void setBlackBackgroundMode(bool black);

  // The swatch hint: "#01" … "#36", then the four named entries.
  static std::string hint(int index);
  // Digit keys 1 … 9 stand for swatches 0 … 8 and 0 for swatch 9.
  static std::optional<int> entryForDigitKey(char key);

  // Settings file access.
  int paletteEntryCount() const override { return size(); }
  PaletteEntrySettings paletteEntrySettings(int index) const override;
  void setPaletteEntrySettings(int index, const PaletteEntrySettings& entry) override;

private:
  std::vector<std::unique_ptr<TDrawPallet>> m_entries;
  TDrawPallet* m_lastChosen = nullptr;
  CurrentPen m_pen;
};

} // namespace skivora
