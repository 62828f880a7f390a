// The host as a whole: the services the rest of the program may use. Nothing
// outside src/host/ talks to the operating system except through these.
#pragma once

#include "host/file_system.h"
#include "host/keyboard.h"
#include "host/screen.h"
#include "host/standard_handles.h"
#include "host/system_services.h"
#include "host/terminal_session.h"

namespace korvidal::host {

struct Host {
  FileSystem& files;
  StandardHandles& standard;
  // The interactive terminal: one object on each host, seen three ways.
  Screen& screen;
  Keyboard& keyboard;
  TerminalSession& terminal;
  SystemServices& system;
};

}  // namespace korvidal::host
