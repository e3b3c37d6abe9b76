#include "shell/ui/ProgramApplication.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  skivora::test::setUpTemporaryHome();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program's own application object, so that the window tests see what the program does with
  // a command that fails.
  skivora::ui::ProgramApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  skivora::test::removeTemporaryHome();
  return result;
}
