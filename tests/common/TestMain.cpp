// The main function of every test program: headless defaults, then the
// tests.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that system libraries report at exit are not the program's own;
// the sanitizer reads these when the tests are built with it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libX11\n"
         "leak:libdbus\n"
         "leak:libGLX\n"
         "leak:libLLVM\n"
         "leak:dri\n"
         "leak:libtidy\n";  // Tidy 5.6 loses nodes repairing some malformed attributes
}

int main(int argc, char** argv) {
  // No window system unless a test asks for one.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
