#pragma once
// Pricking irons: the multi-prong punches whose blades make stitching holes, and the groups that
// hold one iron with the blade counts the user owns it in. Lengths in millimetres, angles in
// degrees. A group and the stitching holes made with its iron share the iron, so a hole (or an
// undo snapshot of it) keeps its iron after the group is deleted.
#include "platform/JsonFwd.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when a stored iron or group cannot be read; the object is left unchanged.
class PrickingIronError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPrickingIron {
public:
  TPrickingIron() = default;
  // Irons are shared by identity (holes point at them); copy explicitly with Clone.
  TPrickingIron(const TPrickingIron&) = delete;
  TPrickingIron& operator=(const TPrickingIron&) = delete;

  std::string FBladeType = "F"; // "D" diamond, "F" French, "L" flat, "R" round
  float FPitch = 4.0f;          // distance between neighbouring prongs
  float FWidth = 1.0f;          // blade width across the stitch line (a round blade's diameter)
  float FHeight = 2.0f;         // blade length
  float FAngle = 45.0f;         // slant of the blade against the stitch line
  std::string FName = "Unknown";

  std::unique_ptr<TPrickingIron> Clone() const;

  // {"nm", "bt", "p", "w", "h", "a"}; numbers as texts in the number form.
  skivora::JsonValue toJsonObjectFull() const;
  // {"bt", "p"}: the short form stored with every stitching hole.
  skivora::JsonValue toJsonObjectMinimal() const;
  static skivora::JsonValue minimalJson(const std::string& bladeType, float pitch);
  // Reads the full form. All six keys are needed; a pitch written with a decimal comma is
  // accepted. Throws PrickingIronError and changes nothing when a key is missing or a value
  // is no finite number.
  void loadJson(const skivora::JsonValue& jo);
};

// Item index of a blade type in the blade-type choice: "D" 0, "F" 1, "L" 2, "R" 3, else -1.
int BladeTypeToIndex(std::string_view bladeType);
// The inverse: 0 "D", 1 "F", 2 "L", 3 "R", any other index the empty text.
std::string IndexToBladeType(int index);

class TPrickingIronGroup {
public:
  // A default iron and the blade list [1].
  explicit TPrickingIronGroup(bool AIsSystemGroup);
  TPrickingIronGroup(const TPrickingIronGroup&) = delete;
  TPrickingIronGroup& operator=(const TPrickingIronGroup&) = delete;

  const std::vector<int32_t>& AvailableBlades() const { return m_availableBlades; }
  TPrickingIron& PrickingIron() { return *m_prickingIron; }
  const TPrickingIron& PrickingIron() const { return *m_prickingIron; }
  // The iron as holes keep it.
  std::shared_ptr<const TPrickingIron> sharedPrickingIron() const { return m_prickingIron; }

  bool FIsSystemGroup = false; // built in; the toolbox does not delete it
  // The group's identity, a braced GUID that a rename leaves alone: copies of the program sharing
  // one settings folder tell their groups apart by it. A new group gets a new one.
  std::string FGUID;

  // Adds a blade count unless present, then sorts the list ascending. A count already present
  // leaves the list as it is (also unsorted); counts below 1 are ignored.
  void addPrickingIron(int32_t NumOfBlades);
  // The blade list becomes 1 followed by the given counts in their order, each once (counts
  // below 1 are left out); the list is not sorted.
  void replaceBladeCounts(const std::vector<int32_t>& counts);

  // {"iron": full form, "blades": ["1", "2", ...], "system_iron": true|false, "id": GUID}; "id"
  // comes last, and readers that do not know it pass it by.
  skivora::JsonValue toJsonObject() const;
  // Reads the group form: the iron, then each blade count appended unless present (not sorted
  // afterwards), then "system_iron" when present, then "id" when it is a braced GUID (else the
  // group keeps its own). Throws PrickingIronError and changes nothing on a malformed object.
  void loadJson(const skivora::JsonValue& jo);

private:
  std::vector<int32_t> m_availableBlades;
  std::shared_ptr<TPrickingIron> m_prickingIron;
};

namespace skivora {
// The program's collection of groups, in the order the user keeps them.
using PrickingIronGroupList = std::vector<std::unique_ptr<TPrickingIronGroup>>;

// The short forms of the groups' irons as they stood when taken. A group's iron is the one iron
// changed once holes share it (the toolbox applies its inputs to it in place); every other iron a
// hole holds stays as it was made. A writer on another thread takes these forms for the groups'
// irons instead of reading irons the window may be changing meanwhile.
class FrozenIronForms {
public:
  FrozenIronForms() = default;
  explicit FrozenIronForms(const PrickingIronGroupList& groups);
  // {"bt", "p"} of the iron: as taken for a group's iron, else as the iron holds it.
  JsonValue minimalForm(const TPrickingIron& iron) const;

private:
  struct Form {
    const TPrickingIron* iron;
    std::string bladeType;
    float pitch;
  };
  std::vector<Form> m_forms;
};
} // namespace skivora
