#pragma once
// Glyph outlines and text sizes from Qt's font engine. A family the system does not have is
// replaced by DejaVu Sans, which every Skivora installation carries, so that documents made
// with Windows fonts ("Meiryo UI", "Yu Gothic UI", "Arial") still show their texts.
#include "platform/TextOutlineProvider.h"

#include <QFont>
#include <QString>
#include <map>
#include <string>

class QtTextOutlineProvider : public ITextOutlineProvider {
public:
  static constexpr const char* kFallbackFamily = "DejaVu Sans";

  TTextExtent measureText(std::string_view fontFamily, float fontSize, std::string_view text) const override;
  TPathData textOutline(std::string_view fontFamily, float fontSize, std::string_view text) const override;

  // The family actually used for a requested one.
  QString resolvedFamily(std::string_view fontFamily) const;

private:
  QFont referenceFont(std::string_view fontFamily) const;
  TPathData layOutOutline(std::string_view fontFamily, float fontSize, std::string_view text) const;
  // Sizes and outlines asked for before: the rulers and labels ask for the same few texts on
  // every repaint. The caches are per provider (and so per thread); each stays small.
  static std::string cacheKey(std::string_view fontFamily, float fontSize, std::string_view text);
  mutable std::map<std::string, QString, std::less<>> m_families;
  mutable std::map<std::string, TTextExtent, std::less<>> m_extents;
  mutable std::map<std::string, TPathData, std::less<>> m_outlines;
};
