// The unit tests' main: GoogleTest's own, after noting where the test
// program is, so that whole_file_cases() finds its data beside it.
#include <gtest/gtest.h>

#include "textfile/testing/whole_file_cases.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 0) korvidal::textfile::testing::set_test_program_path(argv[0]);
  return RUN_ALL_TESTS();
}
