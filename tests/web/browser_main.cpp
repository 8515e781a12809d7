// The main of a test program run in a page. Once a test has waited for the browser (through
// Asyncify), main no longer returns to anyone who would pass its status on, so the status leaves
// through an explicit exit, which the runner's page hears.
#include <emscripten.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  emscripten_force_exit(RUN_ALL_TESTS());
}
