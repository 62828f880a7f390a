#include "textfile/file_name.h"

#include <algorithm>
#include <vector>

#include "errors/run_time_error.h"
#include "host/ascii.h"

namespace korvidal::textfile {
namespace {

constexpr std::size_t kMaxFullPath = 129;

using host::ascii::upper;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_forbidden_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b < 0x20) return true;
  return std::string_view("\"+,:;<=>[]|*?").find(c) != std::string_view::npos;
}

[[noreturn]] void bad_name() { errors::raise_run_time_error(errors::error::kBadFileName); }

// Applies one component of a path to the components gathered so far.
void apply_component(std::string_view component, std::vector<std::string>& parts) {
  if (component.empty() || component == ".") return;
  if (component == "..") {
    if (parts.empty()) bad_name();  // would climb above the root
    parts.pop_back();
    return;
  }
  std::string part;
  for (char c : component) part += upper(c);
  parts.push_back(std::move(part));
}

// The checks a component of the given name must pass.
void check_component(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return;
  if (component.front() == '.') bad_name();
  if (std::count(component.begin(), component.end(), '.') > 1) bad_name();
}

std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool equal_ignoring_letter_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string resolve_full_path(std::string_view name, host::FileSystem& files) {
  std::string drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = {upper(name[0]), ':'};
    name.remove_prefix(2);
  }
  if (name.size() > kMaxFullPath) bad_name();
  for (char c : name) {
    if (is_forbidden_byte(c)) bad_name();
  }
  std::vector<std::string_view> given = split_components(name);
  for (std::string_view component : given) check_component(component);

  std::vector<std::string> parts;
  if (name.empty() || !is_separator(name.front())) {
    std::optional<std::string> directory = files.current_directory();
    if (!directory) errors::raise_run_time_error(errors::error::kDeviceUnavailable);
    std::string_view host_directory = *directory;
    // A host with drive letters names the current drive in front of the
    // directory; it is the drive of a name that gives none.
    if (host_directory.size() >= 2 && host_directory[1] == ':') {
      if (drive.empty()) drive = {upper(host_directory[0]), ':'};
      host_directory.remove_prefix(2);
    }
    for (std::string_view component : split_components(host_directory)) apply_component(component, parts);
  }
  for (std::string_view component : given) apply_component(component, parts);

  std::string full = drive;
  for (const std::string& part : parts) full += "/" + part;
  if (parts.empty()) full += "/";
  return full;
}

std::string find_directory_entry(std::string_view name, host::FileSystem& files) {
  std::string exact(name);
  if (files.identify(exact)) return exact;

  // Entry by entry, keeping only the first match in byte order so far: a
  // folder of any size is looked through in the memory of one name.
  class FirstMatch final : public host::DirectoryEntryVisitor {
   public:
    explicit FirstMatch(std::string_view wanted) : wanted_(wanted) {}
    void entry(std::string_view entry_name) override {
      if (!equal_ignoring_letter_case(entry_name, wanted_)) return;
      if (!found_ || entry_name < best_) {
        best_.assign(entry_name);
        found_ = true;
      }
    }
    bool found() const { return found_; }
    std::string& best() { return best_; }

   private:
    std::string_view wanted_;
    std::string best_;
    bool found_ = false;
  };
  FirstMatch match(name);
  bool listed = files.list_current_directory(match);
  if (match.found()) return std::move(match.best());
  if (!listed) {
    // A folder that may be searched but not read still answers for single
    // names: the name in lower case is the likeliest other spelling.
    std::string lower = host::ascii::lower_case(name);
    if (lower != exact && files.identify(lower)) return lower;
  }
  return exact;
}

}  // namespace korvidal::textfile
