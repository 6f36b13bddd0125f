#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests run headless, whoever starts them; the games they start inherit this.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
