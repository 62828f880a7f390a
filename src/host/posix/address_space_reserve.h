// Room for the heap that the loader has already found: a stretch of the
// program's own zero-filled data, never touched, that give_back() returns
// to the system as the first thing main() does.
//
// Under a limit on the address space (ulimit -v), the loader may just fit
// the program in and leave nothing over, not even the C++ runtime's
// emergency room for an exception; the first allocation would then end the
// process in std::terminate. With the reserve given back, a run that the
// loader accepts has room for every allocation the program makes.
#pragma once

namespace korvidal::host::posix {

void give_back_address_space_reserve();

}  // namespace korvidal::host::posix
