#pragma once
// The platform's standard dialog buttons (Yes, No, Cancel) in the window's language. Qt asks its
// installed translators for their texts each time it makes such a button; this one answers from
// the program's phrase table, and leaves them to Qt where the language has no phrase of its own.
#include <QTranslator>
#include <functional>
#include <string>

namespace skivora::ui {

class StandardButtonTexts : public QTranslator {
public:
  // phrase gives the text of a phrase key in the window's language, empty when that language
  // has none (English included, whose buttons Qt already writes with their keyboard marks).
  using Phrase = std::function<std::string(const std::string& key)>;
  StandardButtonTexts(Phrase phrase, QObject* parent);
  // Leaves the application before its phrase goes: Qt asks the installed translators from any
  // thread (a picture encoded on a worker asks for its error texts), and QTranslator itself only
  // leaves once this part is gone.
  ~StandardButtonTexts() override;

  QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
  bool isEmpty() const override { return false; }

private:
  Phrase m_phrase;
};

} // namespace skivora::ui
