#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests run headless, whoever starts them; the games they start inherit this.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // CTest runs a whole suite in one process, where a skipped case would hide behind its suite's
  // "Passed": a run that skipped a case and failed none exits with the code CTest counts as
  // skipped (cmake/SuiteTests.cmake), so the skip shows in its summary. A failure still wins.
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return TORVO_TEST_SKIPPED_EXIT_CODE;
  return result;
}
