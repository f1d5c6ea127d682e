/*
 * Runs the GoogleTest suite once the desktop's locale is in effect.
 */
#include <gtest/gtest.h>

#include "tests/support/desktop_locale.h"

int main(int argc, char** argv) {
  if (!test::AdoptDesktopLocale()) return 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
