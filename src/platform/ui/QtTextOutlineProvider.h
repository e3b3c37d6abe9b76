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
  mutable std::map<std::string, QString, std::less<>> m_families;
};
