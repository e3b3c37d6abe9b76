/*
 * Runs the program's GoogleTest cases inside a temporary home and returns their result.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  skivora::test::setUpTemporaryHome();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  skivora::test::removeTemporaryHome();
  return result;
}
