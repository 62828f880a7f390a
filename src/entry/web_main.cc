// The program's entry point on the page: the page calls korvidal_web_run()
// for each run (a file chosen, a folder opened) once it has put the run's
// files in its store, and gets the exit code back. The screen outlives the
// runs, so that each run carries on from where the last left the cursor.
#include <emscripten.h>

#include "app/program.h"
#include "host/web/screen_cells.h"
#include "host/web/web_file_system.h"
#include "host/web/web_standard_handles.h"
#include "host/web/web_system_services.h"
#include "host/web/web_terminal.h"

namespace {

korvidal::host::web::ScreenCells& page_screen() {
  static korvidal::host::web::ScreenCells cells;
  return cells;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int korvidal_web_run() {
  korvidal::host::web::WebFileSystem files;
  korvidal::host::web::WebTerminal terminal(page_screen());
  korvidal::host::web::WebStandardHandles standard(terminal);
  korvidal::host::web::WebSystemServices system;
  korvidal::host::Host host{files, standard, terminal, terminal, terminal, system};
  return korvidal::app::run_program(host);
}
