#include <gtest/gtest.h>

#include "host/file_system.h"

namespace korvidal::host {
namespace {

// Identities as the hosts report them: a POSIX device and inode; Windows
// volume serials, 128-bit file ids, link counts and final paths.
FileIdentity posix(std::uint64_t device, std::uint64_t inode) { return FileIdentity{device, inode}; }

FileIdentity windows(std::uint64_t volume, std::uint64_t id_low, std::uint64_t id_high, std::uint32_t links,
                     std::string final_path) {
  FileIdentity identity{volume, id_low};
  identity.serial_high = id_high;
  identity.links = links;
  identity.final_path = std::move(final_path);
  return identity;
}

FileIdentity without_serial(FileIdentity identity) {
  identity.serial_known = false;
  identity.device = 0;
  identity.serial = 0;
  identity.serial_high = 0;
  return identity;
}

struct SameFileCase {
  const char* what;
  FileIdentity a;
  FileIdentity b;
  bool same;
};

TEST(SameFileTest, DecidesFromSerialsAndFinalPaths) {
  const std::string defs = R"(\\?\C:\GAME\DEFS.CON)";
  const std::string names = R"(\\?\C:\GAME\NAMES.H)";
  // clang-format off
  const SameFileCase cases[] = {
      {"one inode on one device", posix(8, 12), posix(8, 12), true},
      {"another inode", posix(8, 12), posix(8, 13), false},
      {"the same inode on another device", posix(8, 12), posix(9, 12), false},
      {"one file opened twice", windows(0x5A, 7, 0, 1, defs), windows(0x5A, 7, 0, 1, defs), true},
      {"ids that differ only in their upper half", windows(0x5A, 7, 1, 1, defs), windows(0x5A, 7, 2, 1, defs),
       false},
      {"another volume serial, the same final path", windows(1, 7, 0, 1, defs), windows(2, 7, 0, 1, defs), false},
      // Two volumes with one serial (a cloned disk, or every tmpfs under
      // Wine) holding files of the same id, each with its one name.
      {"shared serial and id, one name each", windows(0, 2, 0, 1, defs),
       windows(0, 2, 0, 1, R"(\\?\D:\GAME\NAMES.H)"), false},
      {"shared serial and id, one side has several names", windows(0, 2, 0, 3, defs), windows(0, 2, 0, 1, names),
       false},
      {"hard links: one id, several names", windows(0x5A, 7, 0, 2, defs), windows(0x5A, 7, 0, 2, names), true},
      {"link count not told, different final paths", windows(0x5A, 7, 0, 0, defs), windows(0x5A, 7, 0, 0, names),
       false},
      {"no final path on one side: the ids decide", windows(0x5A, 7, 0, 1, defs), windows(0x5A, 7, 0, 1, ""), true},
      {"no final path on one side, other ids", windows(0x5A, 7, 0, 1, defs), windows(0x5A, 8, 0, 1, ""), false},
      {"no ids: the final paths agree", without_serial(windows(0, 0, 0, 0, defs)),
       without_serial(windows(0, 0, 0, 0, defs)), true},
      {"no ids: the final paths differ", without_serial(windows(0, 0, 0, 2, defs)),
       without_serial(windows(0, 0, 0, 2, names)), false},
      {"no id on one side, the final paths differ", windows(0x5A, 7, 0, 2, defs),
       without_serial(windows(0, 0, 0, 2, names)), false},
      // Nothing told of a file: never the same by identity; the caller
      // compares the full path names instead.
      {"nothing told of either", without_serial(FileIdentity{}), without_serial(FileIdentity{}), false},
      {"nothing told of one", without_serial(FileIdentity{}), posix(8, 12), false},
  };
  // clang-format on
  for (const SameFileCase& c : cases) {
    EXPECT_EQ(same_file(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(same_file(c.b, c.a), c.same) << c.what << " (the other way round)";
  }
}

}  // namespace
}  // namespace korvidal::host
