#pragma once
// Glyphs for tests of laid-out texts: every character is a box half as wide as the font size
// and as high, so widths and heights follow from the text's length.
#include "platform/TextOutlineProvider.h"

namespace skivora::test {

class BoxFonts : public ITextOutlineProvider {
public:
  TTextExtent measureText(std::string_view, float fontSize, std::string_view text) const override
  {
    return {0.5f * fontSize * float(text.size()), fontSize};
  }
  TPathData textOutline(std::string_view, float fontSize, std::string_view text) const override
  {
    TPathData p;
    const float w = 0.5f * fontSize * float(text.size());
    p.MoveTo({0, 0});
    p.LineTo({w, 0});
    p.LineTo({w, fontSize});
    p.LineTo({0, fontSize});
    p.ClosePath();
    return p;
  }
};

} // namespace skivora::test
