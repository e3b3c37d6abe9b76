// The pricking-iron toolbox without its window: blade texts, the group list's edits, the pending
// state of the chosen group's inputs, and the layouts of the three previews.
#include "stitching/PrickingIronToolbox.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// Drives the toolbox logic with plain values in place of input fields. The toolbox tests that edit
// a list start from the one built here, a system group at 0 and a user's group at 1, and the
// toolbox works on that very list, so results are read from it. The usual path is select,
// markEdited while inputs change, then apply, which refuses a bad blade text before storing
// anything. hasPendingEdits tells of inputs still waiting, isUpdated of a changed list. The
// preview functions stand apart and turn an iron and a box size into scale, offset and hole
// centres.
PrickingIronGroupList twoGroups()
{
  PrickingIronGroupList groups;
  groups.push_back(std::make_unique<TPrickingIronGroup>(true));
  groups.back()->PrickingIron().FName = "Diamond 3mm";
  groups.push_back(std::make_unique<TPrickingIronGroup>(false));
  groups.back()->PrickingIron().FName = "Mine";
  return groups;
}

} // namespace

TEST(BladeCountsText, SplitsAtBlanksAndCommasAndRefusesWhatIsNoCount)
{
  // Every blank and every comma splits, so "2, 4" has an empty piece between the two and is
  // refused, while "2,4" passes. A piece that is no number outweighs one below 1: "0 x" reports
  // NotWholeNumbers although the 0 comes first.
  const struct {
    const char* text;
    BladeTextError error;
    std::vector<int32_t> blades; // the group's list after applying
  } cases[] = {
      {"2, 4", BladeTextError::NotWholeNumbers, {1}},
      {"2 4", BladeTextError::None, {1, 2, 4}},
      {"2,4", BladeTextError::None, {1, 2, 4}},
      {"6 2 6", BladeTextError::None, {1, 6, 2}},
      {"0 2", BladeTextError::BelowOne, {1}},
      {"-3", BladeTextError::BelowOne, {1}},
      {"", BladeTextError::NotWholeNumbers, {1}},
      {"2 x", BladeTextError::NotWholeNumbers, {1}},
      {"2.5", BladeTextError::NotWholeNumbers, {1}},
      {"0 x", BladeTextError::NotWholeNumbers, {1}},
      {"99999999999", BladeTextError::NotWholeNumbers, {1}}, // never wrapped to a small count
      {"2147483647", BladeTextError::None, {1, 2147483647}},
      {"10 1 5", BladeTextError::None, {1, 10, 5}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh list for each case keeps counts and flags of one case out of the next.
    PrickingIronGroupList groups = twoGroups();
    PrickingIronToolbox box(groups);
    box.select(1);
    // Starting from the group's own inputs leaves the blade text as the one thing that can be
    // refused.
    PrickingIronInputs inputs = InputsOfGroup(*groups[1]);
    inputs.bladeText = cases[i].text;
    EXPECT_EQ(box.apply(inputs), cases[i].error) << "case " << i << ": " << cases[i].text;
    // The 1 stays in front and repeats are dropped: "6 2 6" gives 1, 6, 2 and "10 1 5" gives 1,
    // 10, 5.
    EXPECT_EQ(groups[1]->AvailableBlades(), cases[i].blades) << "case " << i;
    EXPECT_EQ(box.isUpdated(), cases[i].error == BladeTextError::None) << "case " << i;
  }
  EXPECT_STREQ(BladeTextErrorKey(BladeTextError::NotWholeNumbers), "bladeformaterror");
  EXPECT_STREQ(BladeTextErrorKey(BladeTextError::BelowOne), "bladeformaterror2");
  EXPECT_EQ(JoinBladeCounts({1, 2, 5, 10}), "1 2 5 10");
}

TEST(PrickingIronToolbox, ApplyStoresTheInputsIntoTheGroupsOwnIronAndEndsPendingEdits)
{
  PrickingIronGroupList groups = twoGroups();
  // Taken before apply, this pointer later shows that the values went into the existing iron and
  // not into a replacement.
  const std::shared_ptr<const TPrickingIron> heldByHoles = groups[1]->sharedPrickingIron();
  PrickingIronToolbox box(groups);
  box.select(1);
  EXPECT_FALSE(box.hasPendingEdits()) << "loading a group is no edit";
  box.markEdited();
  EXPECT_TRUE(box.hasPendingEdits());

  PrickingIronInputs in;
  in.name = "Round 5";
  // Index 3 stands for blade type "R", the order of BladeTypeToIndex.
  in.kindIndex = 3;
  in.widthMm = 1.5f;
  in.heightMm = 1.5f;
  in.angle = 0;
  in.pitchMm = 5;
  in.bladeText = "2 4";
  EXPECT_EQ(box.apply(in), BladeTextError::None);
  EXPECT_FALSE(box.hasPendingEdits());
  EXPECT_TRUE(box.isUpdated());
  EXPECT_EQ(heldByHoles->FName, "Round 5");
  EXPECT_EQ(heldByHoles->FBladeType, "R");
  EXPECT_EQ(heldByHoles->FWidth, 1.5f);
  EXPECT_EQ(heldByHoles->FPitch, 5.0f);
  // The text read back includes the 1 that the input "2 4" left out.
  EXPECT_EQ(InputsOfGroup(*groups[1]).bladeText, "1 2 4");

  // A refused text leaves everything pending and unchanged.
  box.markEdited();
  in.bladeText = "0";
  // A valid new width goes along with the bad blade text, to show that apply stores all inputs or
  // none.
  in.widthMm = 9;
  EXPECT_EQ(box.apply(in), BladeTextError::BelowOne);
  EXPECT_TRUE(box.hasPendingEdits());
  EXPECT_EQ(heldByHoles->FWidth, 1.5f);
}

TEST(PrickingIronToolbox, SystemGroupsStayAndNewGroupsCanBeDeleted)
{
  PrickingIronGroupList groups = twoGroups();
  PrickingIronToolbox box(groups);
  // Before the first select no group is chosen, and deleting reports just that.
  EXPECT_EQ(box.deleteSelected(), PrickingIronToolbox::DeleteOutcome::NothingChosen);
  box.select(0);
  EXPECT_FALSE(box.canDelete());
  EXPECT_EQ(box.deleteSelected(), PrickingIronToolbox::DeleteOutcome::SystemGroup);
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_FALSE(box.isUpdated());

  // The new group goes to the end, becomes the chosen one and its index is returned: 2 in a list
  // of three.
  EXPECT_EQ(box.addNewGroup(), 2);
  ASSERT_EQ(groups.size(), 3u);
  const TPrickingIron& made = groups[2]->PrickingIron();
  EXPECT_EQ(made.FName, "Unknown");
  EXPECT_EQ(made.FBladeType, "F");
  EXPECT_EQ(groups[2]->AvailableBlades(), std::vector<int32_t>{1});
  EXPECT_EQ(box.selectedIndex(), 2);
  EXPECT_TRUE(box.canDelete());
  EXPECT_TRUE(box.isUpdated());

  // The deleted group is freed; an iron a hole still holds stays with the hole.
  const std::shared_ptr<const TPrickingIron> held = groups[2]->sharedPrickingIron();
  EXPECT_EQ(box.deleteSelected(), PrickingIronToolbox::DeleteOutcome::Deleted);
  EXPECT_EQ(groups.size(), 2u);
  // Deleting clears the choice; it does not pass to a neighbour.
  EXPECT_EQ(box.selectedGroup(), nullptr);
  // A count of 1 means that neither the list nor the toolbox still shares the iron.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->FName, "Unknown");
}

TEST(PrickingIronToolbox, MovesTheChosenGroupInsideTheListOnly)
{
  PrickingIronGroupList groups = twoGroups();
  PrickingIronToolbox box(groups);
  box.select(0);
  EXPECT_FALSE(box.moveSelected(-1)) << "the first item up";
  box.select(1);
  EXPECT_FALSE(box.moveSelected(+1)) << "the last item down";
  // Refused moves at either end must not mark the list as changed.
  EXPECT_FALSE(box.isUpdated());
  EXPECT_EQ(groups[0]->PrickingIron().FName, "Diamond 3mm");

  EXPECT_TRUE(box.moveSelected(-1));
  EXPECT_EQ(groups[0]->PrickingIron().FName, "Mine");
  // The choice follows the moved group from 1 to 0.
  EXPECT_EQ(box.selectedIndex(), 0);
  EXPECT_TRUE(box.isUpdated());
}

TEST(PrickingIronToolbox, AnUnknownBladeTypeChoosesNoKind)
{
  TPrickingIronGroup group(false);
  group.PrickingIron().FBladeType = "X";
  EXPECT_EQ(InputsOfGroup(group).kindIndex, -1);
  group.PrickingIron().FBladeType = "L";
  EXPECT_EQ(InputsOfGroup(group).kindIndex, 2);
}

TEST(PrickingIronToolbox, TheDeleteQuestionPutsTheNameWhereTheLanguageWantsIt)
{
  // The English question gets the name and a question mark at its end; the Japanese one starts
  // with the name and adds nothing.
  EXPECT_EQ(DeleteGroupQuestion("en", "Are you sure to delete ", "Mine"), "Are you sure to delete Mine?");
  EXPECT_EQ(DeleteGroupQuestion("ja", "次の項目を削除してもよろしいですか: ", "Mine"),
            "Mine次の項目を削除してもよろしいですか: ");
}

TEST(IronPreviews, TheMagnifiedHoleFillsTheBoxAndTheStripsRepeatThePitch)
{
  TPrickingIron iron;
  iron.FWidth = 1;
  iron.FHeight = 2;
  iron.FPitch = 4;
  IronPreviewLayout mag = MagnifiedHolePreview(iron, false, 105, 105);
  // The longer side of the hole, 2 mm, takes 95 % of the box: 105 × 0.95 / 2 = 49.875 pixels per
  // mm.
  EXPECT_FLOAT_EQ(mag.scale, 105 * 0.95f / 2);
  EXPECT_EQ(mag.offset, TPointF(52.5f, 52.5f));
  EXPECT_EQ(mag.centres, std::vector<TPointF>{TPointF(0, 0)});
  mag = MagnifiedHolePreview(iron, true, 105, 105);
  EXPECT_EQ(mag.rulerLen, 3.0f);
  // The 3 mm ruler is longer than the 2 mm hole and now sets the scale: 99.75 / 3 = 33.25 pixels
  // per mm.
  EXPECT_FLOAT_EQ(mag.scale, 105 * 0.95f / 3);

  // 40 pixels thick: 16 pixels per mm; holes at 1, 5, 9, ... mm while below 300 pixels.
  const IronPreviewLayout h = StripHolePreview(iron, 4, true, 300, 40);
  EXPECT_FLOAT_EQ(h.scale, 16);
  EXPECT_EQ(h.rotation, -90.0f);
  EXPECT_EQ(h.offset, TPointF(20, 20));
  ASSERT_EQ(h.centres.size(), 5u); // 1, 5, 9, 13, 17 mm: 17 × 16 = 272 < 300, 21 × 16 > 300
  // Centres are in millimetres, before scaling: the second is 1 + 4 = 5.
  EXPECT_EQ(h.centres[1], TPointF(5, 0));

  const IronPreviewLayout v = StripHolePreview(iron, 4, false, 40, 100);
  EXPECT_EQ(v.rotation, 0.0f);
  EXPECT_EQ(v.offset, TPointF(20, 0));
  ASSERT_EQ(v.centres.size(), 2u); // 2 mm: 32 px; 6 mm: 96 px; 10 mm: 160 px is past the strip
  EXPECT_EQ(v.centres[1], TPointF(0, 6));

  // With a pitch of 0 the holes would never advance towards the end of the strip, so none are laid
  // out. Either zero is enough: the pitch passed in or the iron's own.
  EXPECT_TRUE(StripHolePreview(iron, 0, true, 300, 40).centres.empty()) << "the chosen iron has no pitch";
  iron.FPitch = 0;
  EXPECT_TRUE(StripHolePreview(iron, 4, true, 300, 40).centres.empty());
}
