// SVG elements written as text: attribute values are escaped exactly as the XML library the
// program reads SVG with writes them, so a value read back is the value written.
#include "io/SvgWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>

namespace {

TEST(SvgElementText, AttributeTextIsEscapedAsTheXmlLibraryWritesIt)
{
  std::string value;
  for (int c = 1; c < 128; ++c) value += char(c);
  value += "\xC3\xA9 end";

  pugi::xml_document doc;
  doc.append_child("line").append_attribute("v") = value.c_str();
  std::ostringstream library;
  doc.save(library, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);

  std::string ours;
  skivora::SvgElementText element(ours, "");
  element.open("line");
  element.attribute("v", value);
  element.close();
  EXPECT_EQ(ours, library.str());

  pugi::xml_document back;
  ASSERT_TRUE(back.load_string(ours.c_str(), pugi::parse_default & ~pugi::parse_wconv_attribute));
  EXPECT_EQ(std::string(back.child("line").attribute("v").value()), value);
}

TEST(SvgElementText, NumbersHaveTheirDecimalsAndNoNegativeZero)
{
  std::string out;
  skivora::SvgElementText element(out, "    ");
  element.open("circle");
  element.fixedAttribute("cx", -0.0004, 3);
  element.fixedAttribute("cy", 12.3456, 3);
  element.fixedAttribute("r", 0.5, 2);
  element.close();
  EXPECT_EQ(out, "    <circle cx=\"0.000\" cy=\"12.346\" r=\"0.50\" />\n");
}

} // namespace
