#pragma once
// The warning that a region could not be closed into a solid (its caps could not be
// triangulated). The export dialog owns one, sets its translated text and the hook that shows
// it, and re-arms it each time the dialog is shown: the user sees it at most once per showing,
// however many preview rebuilds fail.
#include <functional>
#include <string>
#include <utility>

namespace skivora {

class OpenShapeWarning {
public:
  using Hook = std::function<void(const std::string& text)>;

  void setText(std::string text) { m_text = std::move(text); }
  const std::string& text() const { return m_text; }
  // The hook that shows the text (a message box with one OK button); none shows nothing.
  void setHook(Hook hook) { m_hook = std::move(hook); }

  void reset() { m_shown = false; }
  // Shows the text unless it was shown since the last reset; the caller goes on either way.
  void showOnce()
  {
    if (m_shown) return;
    m_shown = true;
    if (m_hook) m_hook(m_text);
  }
  bool shown() const { return m_shown; }

private:
  std::string m_text;
  Hook m_hook;
  bool m_shown = false;
};

} // namespace skivora
