#pragma once
// The pricking-iron toolbox without its window: the user's groups are edited in place (added,
// deleted, moved, and the chosen group's iron and blade counts changed). Edits of the chosen
// group's inputs stay pending until they are applied; loading a group or applying ends them.
// The previews' layouts are worked out here too, so the window only draws.
#include "platform/PointF.h"
#include "stitching/PrickingIron.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// Why a typed blade text was refused; each has the key of its message.
enum class BladeTextError {
  None,
  NotWholeNumbers, // "bladeformaterror": a piece is empty, no whole number or too large
  BelowOne,        // "bladeformaterror2": a number below 1
};

// The translation key of the message for the error; empty for None.
const char* BladeTextErrorKey(BladeTextError error);

struct BladeCountsText {
  std::vector<int32_t> counts; // in the order typed, repeats kept
  BladeTextError error = BladeTextError::None;
};

// Splits the text at every blank and every comma; every piece must be a whole number that fits
// an Int32 (an empty piece does not), then every number must be 1 or more. "2 4" and "2,4" give
// 2, 4; "2, 4" is refused (the blank after the comma leaves an empty piece).
BladeCountsText ParseBladeCounts(std::string_view text);

// The blade counts as the blade box shows them: joined by one blank.
std::string JoinBladeCounts(const std::vector<int32_t>& counts);

// What the property boxes hold: lengths in millimetres, the angle in degrees.
struct PrickingIronInputs {
  std::string name;
  int kindIndex = -1; // the blade-type choice's item; -1 none
  float widthMm = 0;
  float heightMm = 0;
  float angle = 0;
  float pitchMm = 0;
  std::string bladeText;
};

PrickingIronInputs InputsOfGroup(const TPrickingIronGroup& group);
// Copies the inputs into the iron (not the blade text).
void StoreInputsToIron(const PrickingIronInputs& inputs, TPrickingIron& iron);

class PrickingIronToolbox {
public:
  explicit PrickingIronToolbox(PrickingIronGroupList& groups) : m_groups(groups) {}

  PrickingIronGroupList& groups() { return m_groups; }
  int selectedIndex() const { return m_selected; }
  // The chosen group; null when none is chosen.
  TPrickingIronGroup* selectedGroup() const;
  // Chooses a group (-1 or an index outside the list: none) and ends pending edits.
  void select(int index);

  // Delete is offered for a chosen group that is not built in.
  bool canDelete() const;
  // Appends a new user group, chooses it and returns its index.
  int addNewGroup();

  enum class DeleteOutcome { NothingChosen, SystemGroup, Deleted };
  // Removes the chosen group from the list and frees it (holes and undo steps keep its iron by
  // themselves); nothing is chosen afterwards. A built-in group stays.
  DeleteOutcome deleteSelected();

  // Moves the chosen group by -1 (up) or +1 (down) and keeps it chosen; false (nothing done)
  // when the new place lies outside the list.
  bool moveSelected(int delta);

  // An input of the chosen group was edited.
  void markEdited() { m_pending = m_selected >= 0; }
  bool hasPendingEdits() const { return m_pending; }

  // Applies the inputs to the chosen group: its blade list becomes 1 then the typed counts in
  // typed order, its own iron takes the inputs (so every hole of the iron follows when rebuilt).
  // A refused blade text changes nothing and is returned; without a chosen group nothing
  // happens.
  BladeTextError apply(const PrickingIronInputs& inputs);

  // The list or a group was changed; never turns false again.
  bool isUpdated() const { return m_updated; }

private:
  PrickingIronGroupList& m_groups;
  int m_selected = -1;
  bool m_pending = false;
  bool m_updated = false;
};

// The question asked before a group is deleted: in Japanese the name comes first.
std::string DeleteGroupQuestion(std::string_view langId, std::string_view translated, std::string_view name);

// One preview drawing: hole centres in millimetres, drawn at centre × scale + offset (pixels).
struct IronPreviewLayout {
  float scale = 0;
  TPointF offset;
  float rotation = 0; // of every hole, degrees
  float rulerLen = 0; // axis marks of the hole outline
  std::vector<TPointF> centres;
};

// The magnified single hole of a square box: at (0, 0) in the box centre, the axis marks 3 mm
// long when shown; the larger of the marks, the width and the height fills 95 % of the box.
IronPreviewLayout MagnifiedHolePreview(const TPrickingIron& iron, bool showAxis, float boxWidth, float boxHeight);

// A row of holes along a strip (horizontal: along the bottom, turned by -90 degrees; else down
// the right side), the larger blade size filling 80 % of the strip's thickness, while the holes
// fit the strip's length. No holes when either pitch is not above 0 or the blade has no size.
IronPreviewLayout StripHolePreview(const TPrickingIron& inputs, float selectedPitch, bool horizontal, float boxWidth,
                                   float boxHeight);

} // namespace skivora
