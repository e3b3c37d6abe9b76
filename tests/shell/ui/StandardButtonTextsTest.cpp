// The standard button texts as Qt asks for them: Qt asks the installed translators from any thread
// (a picture encoded on a worker asks for its error texts), so one that goes away while another
// thread asks is never asked half gone.
#include "shell/ui/StandardButtonTexts.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace skivora::ui;

TEST(StandardButtonTexts, OneGoingAwayWhileAnotherThreadAsksIsNotAskedHalfGone)
{
  // A phrase held on the heap: asking one whose phrase is gone reads freed memory.
  const std::string yes(200, 'Y');
  std::atomic<bool> stop = false;
  std::atomic<int> wrong = 0;
  std::thread asker([&] {
    while (!stop) {
      const QString text = QCoreApplication::translate("QPlatformTheme", "&Yes");
      // The phrase, or Qt's own text once no translator answers.
      if (text != "&Yes" && text.toStdString() != yes) ++wrong;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    auto* texts = new StandardButtonTexts([yes](const std::string&) { return yes; }, nullptr);
    QCoreApplication::installTranslator(texts);
    delete texts;
  }
  stop = true;
  asker.join();
  EXPECT_EQ(wrong, 0);
}
