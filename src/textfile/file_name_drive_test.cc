#include <gtest/gtest.h>

#include <string>

#include "errors/run_time_error.h"
#include "host/memory/memory_file_system.h"
#include "textfile/file_name.h"

namespace korvidal::textfile {
namespace {

// A host with drive letters gives its current directory as drive, colon and
// path ("C:\GAME"): the drive is the current drive, not a folder.
std::string resolved(const std::string& name, const std::string& directory) {
  host::memory::MemoryFileSystem files;
  files.set_current_directory(directory);
  try {
    return resolve_full_path(name, files);
  } catch (const errors::RunTimeError& raised) {
    return "error " + std::to_string(raised.code());
  }
}

TEST(FileNameDriveTest, TheCurrentDriveComesFromTheHostDirectory) {
  struct Case {
    const char* name;
    const char* directory;
    std::string full_path;
  };
  const Case cases[] = {
      {"NAMES.H", "C:\\game", "C:/GAME/NAMES.H"},
      {"defs.con", "z:\\tmp\\mod", "Z:/TMP/MOD/DEFS.CON"},
      {"NAMES.H", "C:\\", "C:/NAMES.H"},
      {"..\\NAMES.H", "C:\\game", "C:/NAMES.H"},
      {"..\\..\\NAMES.H", "C:\\game", "error " + std::to_string(errors::error::kBadFileName)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.directory);
    EXPECT_EQ(resolved(c.name, c.directory), c.full_path);
  }
}

}  // namespace
}  // namespace korvidal::textfile
