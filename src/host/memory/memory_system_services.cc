#include "host/memory/memory_system_services.h"
