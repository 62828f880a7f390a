#include "host/web/web_standard_handles.h"

#include "host/web/page_bridge.h"

namespace korvidal::host::web {

void WebStandardHandles::write_error_line(std::string_view text) { page::show_notice(text); }

}  // namespace korvidal::host::web
