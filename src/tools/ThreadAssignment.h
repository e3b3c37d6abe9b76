#pragma once
// Giving stitching holes a catalogue thread. The command works on the selected holes, or on every
// hole of the drawing when no hole is selected; each choice in the thread picker is shown on the
// canvas at once (the holes and the thread settings already carry it), OK keeps it as one undo
// step, and Cancel gives every hole and setting back exactly what it had, an unset hole colour
// included.
#include "tools/EditContext.h"

#include <optional>
#include <string>
#include <vector>

namespace skivora {

// What the picker shows at a change.
struct ThreadChoice {
  std::string code;        // thread key; empty when no colour is chosen
  float diameterMm = 0.0f; // 0 when no size is chosen
  float cycleMm = 1260.0f;
  float leatherMm = 2.0f;
  float startPhase = 0.5f;
};

class ThreadColorChange {
public:
  // Takes the targets and saves what Cancel restores. The targets are the selected shapes but
  // dots, or every hole of the document when they hold no hole.
  explicit ThreadColorChange(const EditContext& ctx);

  // False when neither the selection nor the document holds a hole: nothing to pick for.
  bool hasHoles() const { return m_holeCount > 0; }
  // The thread the picker opens with: the first target hole's own, else the last thread.
  const std::string& initialCode() const { return m_initialCode; }
  float initialDiameterMm() const { return m_initialDiameter; }
  // The cycle length the picker opens with: the initial thread's own, else the setting.
  float initialCycleMm() const;

  // A change in the picker: the settings of the colour run follow at once; a chosen colour goes
  // to every target hole and shows the simulation.
  void preview(const ThreadChoice& choice);
  // OK: the chosen thread becomes the last thread (a picker without a colour leaves it as it
  // was), and the whole change is one undo step.
  void accept(const ThreadChoice& choice);
  // Cancel: every hole and setting as before the command.
  void cancel();

private:
  struct SavedHole {
    TSK_Path* hole;
    std::string code;
    float diameter;
    std::optional<TAlphaColor> color;
  };
  EditContext m_ctx;
  std::vector<TSK_Path*> m_targets; // holes only
  size_t m_holeCount = 0;
  std::string m_initialCode;
  float m_initialDiameter = 0.0f;
  std::vector<SavedHole> m_saved;
  float m_savedCycleMm, m_savedLeatherMm, m_savedStartPhase;
  bool m_savedShowStitchPattern;
};

} // namespace skivora
