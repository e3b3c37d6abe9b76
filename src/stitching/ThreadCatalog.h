#pragma once
// The built-in catalogue of real sewing threads: 11 series of four makers with their sizes, the
// shops that sell them and their colours. A stitching hole names its thread by a thread key, the
// series key, a colon and the colour code ("MEISI_SF:MS101"). Keys and codes are compared without
// regard to ASCII letter case. The table is built on the first lookup and never changes; every
// lookup hands out copies. Lengths in millimetres.
#include "platform/AlphaColor.h"

#include <string>
#include <string_view>
#include <vector>

enum class TThreadKind { tkSolid = 0, tkGradient = 1, tkSequence = 2 };
enum class TThreadTwist { twZ = 0, twS = 1, twBraid = 2 };
// The twist of one size; tiInherit takes the series' twist.
enum class TThreadTwistOverride { tiInherit = 0, tiZ = 1, tiS = 2, tiBraid = 3 };

struct TThreadColorInfo {
  std::string Code; // unique within its series
  std::string Name; // English
  TAlphaColor Color = 0;
  TThreadKind Kind = TThreadKind::tkSolid;
  std::vector<TAlphaColor> Cycle; // empty for solid colours
  float CycleMm = 0.0f;           // length of one colour cycle; 0 = not given
  std::vector<float> Spans;       // length of each cycle colour along the thread; empty = not given
  float BlendMm = 0.0f;           // width of the blend between neighbouring span colours
};

struct TThreadSizeInfo {
  std::string Name; // may be empty ("M30", "#40")
  float Diameter = 0.0f;
  TThreadTwistOverride Twist = TThreadTwistOverride::tiInherit;
  int Strands = 0;        // 0 = the series' count
  std::string CodePrefix; // shown before a colour's code for this size
};

struct TThreadSiteInfo {
  std::string Name;
  std::string NameJa; // may be empty
  std::string URL;    // the shop page (https), empty where none is known
};

struct TThreadSeriesInfo {
  std::string Key;
  std::string Brand, BrandJa, Series, SeriesJa, Material, MaterialJa; // the Ja texts may be empty
  TThreadTwist Twist = TThreadTwist::twZ;
  int Strands = 0; // 0 = not given
  std::vector<TThreadSizeInfo> Sizes;
  std::vector<TThreadSiteInfo> Sites;
  std::vector<TThreadColorInfo> Colors;
};

// Builders used while the table is filled.
TThreadSizeInfo MakeThreadSize(std::string_view name, TThreadTwistOverride twist, int strands, float diameterMm,
                               std::string_view codePrefix);
TThreadSiteInfo MakeThreadSite(std::string_view name, std::string_view url, std::string_view nameJa);
TThreadColorInfo MakeThreadColor(std::string_view code, std::string_view name, TAlphaColor color, TThreadKind kind,
                                 const std::vector<TAlphaColor>& cycle, float cycleMm);
TThreadColorInfo MakeThreadColorWithSpans(std::string_view code, std::string_view name, TAlphaColor color,
                                          TThreadKind kind, const std::vector<TAlphaColor>& cycle,
                                          const std::vector<float>& spans, float blendMm);
// Fills the table once; later calls return at once.
void BuildThreadCatalog();

// Lookups.
int ThreadSeriesCount();
// The series at an index; callers pass 0 .. count - 1.
void GetThreadSeries(int index, TThreadSeriesInfo& info);
// Index of the first series with that key (ASCII case ignored), -1 when none.
int FindThreadSeries(std::string_view key);
// The colour record a thread key names.
bool FindThreadColor(std::string_view threadKey, TThreadColorInfo& info);
std::string DefaultThreadKey();
// The catalogue's own record of the colour a key names, null when none; it lives as long as the
// program. For callers that look up the same key many times (painting).
const TThreadColorInfo* FindThreadColorRecord(std::string_view threadKey);

// Thread properties for drawing.
// The sum of the spans when there is one per cycle colour, else 0.
float ThreadSpanTotal(const TThreadColorInfo& info);
float ThreadCycleLength(std::string_view threadKey, float defaultMm);
// The colour at a distance along the thread; the fallback for a key that names nothing.
TAlphaColor ThreadColorAt(std::string_view threadKey, TAlphaColor fallbackColor, float distanceMm,
                          float defaultCycleMm);
// The same for a colour found already.
TAlphaColor ThreadColorAlong(const TThreadColorInfo& info, float distanceMm, float defaultCycleMm);
// Red, green and blue each a + (b - a) t rounded half to even and kept to 8 bits; alpha FF.
// t is not clamped.
TAlphaColor BlendThreadColors(TAlphaColor a, TAlphaColor b, float t);
TThreadTwist ThreadSizeTwist(const TThreadSeriesInfo& series, int sizeIndex);
// The twist and strand count to draw for a key and diameter; false when the key names no series
// (twist Z and 0 strands then).
bool FindThreadSizeInfo(std::string_view threadKey, TThreadTwist& twist, int& strands, float diameterMm);

// Texts for display; only the language id "ja" (any case) selects the Japanese texts.
std::string ThreadBrandDisplayName(const TThreadSeriesInfo& series, std::string_view langId);
std::string ThreadSeriesDisplayName(const TThreadSeriesInfo& series, std::string_view langId);
std::string ThreadSiteDisplayName(const TThreadSiteInfo& site, std::string_view langId);
std::string ThreadTwistDisplayName(TThreadTwist twist, std::string_view langId);
// "M30 (0.35 mm)", or "0.60 mm" for an unnamed size.
std::string ThreadSizeCaption(const TThreadSizeInfo& size);
std::string ThreadSizeDisplayName(const TThreadSeriesInfo& series, int sizeIndex, std::string_view langId);
std::string ThreadColorCodeWithPrefix(const TThreadSeriesInfo& series, int sizeIndex, std::string_view code);
std::string ThreadCodeForDiameter(std::string_view seriesKey, std::string_view code, float diameterMm);
std::string ThreadSizeLabel(std::string_view seriesKey, std::string_view langId, float diameterMm);
