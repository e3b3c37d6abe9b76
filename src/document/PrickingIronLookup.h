#pragma once
// Finding the pricking iron a stored stitching hole names. Holes are stored with the short form
// of their iron ("pr": blade type "bt" and pitch "p"); a reader takes the matching iron of the
// program's list, and for an iron the program does not know it makes one of its own, named
// "Unknown <pitch>mm", so the hole can still be drawn. Those irons are not added to the list.
#include "platform/JsonFwd.h"
#include "stitching/PrickingIron.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The first group, in list order, whose iron has exactly this blade type and, unless anyPitch,
// exactly this pitch; null when there is none.
TPrickingIronGroup* FindPrickingIronGroup(const PrickingIronGroupList& groups, std::string_view bladeType,
                                          bool anyPitch, float pitch);

// "Unknown " + the pitch in the short number form (up to 15 significant digits) + "mm": "Unknown 4mm".
std::string unknownPrickingIronName(float pitch);

// Irons made for holes whose iron is not in the program's list; one iron serves every hole of
// the same blade type and pitch.
class UnknownPrickingIrons {
public:
  std::shared_ptr<const TPrickingIron> ironFor(const std::string& bladeType, float pitch);
  int count() const { return int(m_groups.size()); }
  // Forgets the irons made after the first `count` (those of a read that was abandoned).
  void forgetAfter(int count)
  {
    if (count >= 0 && size_t(count) < m_groups.size()) m_groups.resize(size_t(count));
  }

private:
  PrickingIronGroupList m_groups;
};

// The iron for a shape's JSON object of a document or the clipboard: null without an object "pr";
// else the group with that blade type and pitch, else the first with that blade type, else an
// unknown iron.
std::shared_ptr<const TPrickingIron> PrickingIronForShapeJson(JsonNode shapeJson, const PrickingIronGroupList& groups,
                                                              UnknownPrickingIrons& unknown);

// The iron for a part of the parts repository: the group with exactly that blade type and pitch,
// else an unknown iron; a part without "pr" gets the unknown iron of no blade type and pitch 0.
std::shared_ptr<const TPrickingIron> PrickingIronForRepositoryPartJson(JsonNode partJson,
                                                                       const PrickingIronGroupList& groups,
                                                                       UnknownPrickingIrons& unknown);

} // namespace skivora
