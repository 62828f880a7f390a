// The calls the web host makes into the page that holds it (its JavaScript,
// given to the module as `page`): drawing the screen, the key events, the
// files, the notices under the screen and a pause. The only place where the
// host's C++ meets JavaScript. A call that the page answers later (a key
// still to come, a folder's file) suspends the program until the answer is
// there, and the page stays live meanwhile.
#pragma once

#include "host/web/page_console.h"
#include "host/web/page_files.h"

namespace korvidal::host::web::page {

// The page's screen, notices and keys.
PageConsole& console();

// A pause, the page staying live.
void pause(int milliseconds);

// ---- files ----
// The page's file store.
PageFiles& files();

}  // namespace korvidal::host::web::page
