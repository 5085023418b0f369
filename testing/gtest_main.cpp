// main() of every GoogleTest program: each test runs in its own scratch
// directory (see scratch.h).
#include "testing/scratch.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new velto::testing::ScratchDirectoryListener);
  return RUN_ALL_TESTS();
}
