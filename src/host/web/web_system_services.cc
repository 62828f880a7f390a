#include "host/web/web_system_services.h"

#include "host/web/page_bridge.h"

namespace korvidal::host::web {

void WebSystemServices::pause_briefly() { page::pause(250); }

}  // namespace korvidal::host::web
