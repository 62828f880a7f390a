// System services for tests: a given environment, a fixed load base and
// the host's advice about line ends, if any.
// The settings taken over and put back and the pauses are events of the
// host's log.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/memory/event_log.h"
#include "host/system_services.h"

namespace korvidal::host::memory {

class MemorySystemServices final : public SystemServices {
 public:
  MemorySystemServices() : own_log_(std::make_unique<EventLog>()), log_(*own_log_) {}
  explicit MemorySystemServices(EventLog& log) : log_(log) {}

  std::map<std::string, std::string> environment;
  std::uint16_t base = 0x1A2B;
  std::optional<std::string> advice;  // the host's own advice about LF line ends
  bool taken_over = false;
  int pauses = 0;

  std::optional<std::string> environment_value(const std::string& name) override {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  void take_over_settings() override {
    log_.note("system: take over settings");
    taken_over = true;
  }
  void put_back_settings() override {
    log_.note("system: put back settings");
    taken_over = false;
  }
  void pause_briefly() override {
    log_.note("system: pause");
    ++pauses;
  }
  std::uint16_t load_base() override { return base; }
  std::optional<std::string> line_end_advice() override { return advice; }

 private:
  std::unique_ptr<EventLog> own_log_;
  EventLog& log_;
};

}  // namespace korvidal::host::memory
