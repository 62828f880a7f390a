// The page's file store as the web file system asks it: one request at a
// time, each answered with a number or the name of the error the browser
// reported. The page answers through page_bridge.h; tests answer with a
// store of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvidal::host::web {

enum class FileOp : int {
  kIdentify,   // name -> -1: none, 0: a file, 1: a folder
  kOpenRead,   // name -> handle
  kOpenWrite,  // name -> handle
  kCreate,     // name -> 0
  kRead,       // handle, data -> bytes read into data (0: the end)
  kWrite,      // handle, data -> bytes accepted
  kCut,        // handle, length -> 0
  kClose,      // handle -> 0
  kListStart,  // -> 0
  kListNext,   // data -> the next entry's name in data, its length; -1: no more
  kDirectory,  // data -> the folder's name in data, its length
};

struct FileReply {
  long long value = 0;
  std::string failure;  // empty when the request succeeded
};

class PageFiles {
 public:
  virtual FileReply request(FileOp op, std::string_view name, int handle, std::span<std::uint8_t> data,
                            double length) = 0;

 protected:
  ~PageFiles() = default;
};

}  // namespace korvidal::host::web
