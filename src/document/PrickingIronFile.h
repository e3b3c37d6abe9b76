#pragma once
// The pricking-iron file "prickingirons.skcp" in the settings folder: the user's collection of
// pricking-iron groups, kept between runs. One JSON object, written like the document file
// (byte-order mark, one ASCII line, CR LF):
//   {"meta": {"file_type": "Skivora_PrickingIronGroups", "version": "3.7.5"},
//    "pricking_iron_groups": [group, ...]}
// Reading never fails loudly: what cannot be read is left out, and the caller learns whether the
// file was read completely, so a damaged file can be kept aside before it is rewritten.
#include "document/PrickingIronLookup.h"
#include "document/SharedSideFile.h"
#include "platform/JsonFwd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

inline constexpr const char* kPrickingIronFileName = "prickingirons.skcp";
inline constexpr const char* kPrickingIronBackupSuffix = ".bak";

// The file's JSON object for the groups in list order.
JsonValue prickingIronFileJson(const PrickingIronGroupList& groups);

// How a read went. A file that is missing reads as complete: there is nothing to lose.
struct PrickingIronFileRead {
  int loaded = 0;                   // groups appended
  bool complete = true;             // false: not JSON, no object, no array of groups, or a group left out
  std::optional<std::string> bytes; // the file as read; nullopt when missing or unreadable
};

// Appends the groups of the file's text to groups, in file order; each is read into a new user
// group, which "system_iron" may make a system group. A group that cannot be read is skipped.
PrickingIronFileRead ReadPrickingIronGroups(std::string_view text, PrickingIronGroupList& groups);

// Reads settingsFolder/prickingirons.skcp into groups; a missing or unreadable file loads nothing.
PrickingIronFileRead LoadPrickingIronGroups(const std::filesystem::path& settingsFolder, PrickingIronGroupList& groups);

// The file's bytes for the groups in list order.
std::string prickingIronFileBytes(const PrickingIronGroupList& groups);

// Writes the groups to settingsFolder/prickingirons.skcp, replacing it. With keepOldAsBackup the
// file there now is first copied to prickingirons.skcp.bak (the user's irons of a file that did not
// read completely are not lost). Throws FileIoError; the file is then as it was.
void SavePrickingIronGroups(const std::filesystem::path& settingsFolder, const PrickingIronGroupList& groups,
                            bool keepOldAsBackup);

// A group's identity when the file gives none (written by an older version): made from its name
// and its number among the groups of that name, so every copy that reads the same file gives it
// the same one. The built-in groups take theirs from their English names the same way.
std::string DerivedPrickingIronGroupId(std::string_view name, int occurrence);
// The identity of each element of the file's group array, in order: its "id" when that is a braced
// GUID no element before it holds, else a derived one; empty for an element without a name (it
// cannot be read).
std::vector<std::string> prickingIronGroupIds(const JsonValue& list);

// The file as a list of entries, one per group, shared by every copy of the program
// (SharedSideFile.h). A group is known by its identity, so a rename is a change of the group and
// groups of one name stay apart; a group that cannot be read and has no name keeps its text as its
// identity. A group both copies changed is merged member by member.
SideFileFormat prickingIronFileFormat();
SideFileEntries prickingIronFileEntries(const PrickingIronGroupList& groups);

} // namespace skivora
