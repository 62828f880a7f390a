// What the page offers as the host system: no environment, nothing to take
// over at start-up, a pause the page stays live in, a fixed load base, and
// advice for a DEFS.CON with LF line ends that fits a browser's user.
#pragma once

#include "host/system_services.h"

namespace korvidal::host::web {

// WebAssembly code has no address to take a load base from (a function's
// address is its place in a table); every run on the page reports this one.
inline constexpr std::uint16_t kPageLoadBase = 0x1000;

inline constexpr std::string_view kPageLineEndAdvice =
    "save it with CR LF line ends (an editor's line-end setting, often named Windows or CRLF)";

class WebSystemServices final : public SystemServices {
 public:
  std::optional<std::string> environment_value(const std::string& name) override {
    static_cast<void>(name);
    return std::nullopt;
  }
  void take_over_settings() override {}
  void put_back_settings() override {}
  void pause_briefly() override;
  std::uint16_t load_base() override { return kPageLoadBase; }
  std::optional<std::string> line_end_advice() override { return std::string(kPageLineEndAdvice); }
};

}  // namespace korvidal::host::web
