// System services for tests: a given environment and a fixed load base.
#pragma once

#include <map>
#include <string>

#include "host/system_services.h"

namespace korvidal::host::memory {

class MemorySystemServices final : public SystemServices {
 public:
  std::map<std::string, std::string> environment;
  std::uint16_t base = 0x1A2B;
  bool taken_over = false;
  int pauses = 0;

  std::optional<std::string> environment_value(const std::string& name) override {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  void take_over_settings() override { taken_over = true; }
  void put_back_settings() override { taken_over = false; }
  void pause_briefly() override { ++pauses; }
  std::uint16_t load_base() override { return base; }
};

}  // namespace korvidal::host::memory
