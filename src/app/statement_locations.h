// The statement locations: for each statement of the driver that can fail,
// the number that its run-time error report shows after the load base, as
// in "File not found in module KORVIDAL at address 1A2B:0047". Each
// statement has its own value, and the values grow in the order in which
// the driver runs the statements, so a report tells which statement failed.
//
// The values are fixed: users compare reports from run to run and with
// those of earlier versions, and the tests compare them byte for byte.
// Never change or reuse one; a new statement gets a new value between its
// neighbours.
#pragma once

#include <cstdint>

namespace korvidal::app::location {

inline constexpr std::uint16_t kOpenDefinitions = 0x0047;  // open DEFS.CON
inline constexpr std::uint16_t kOpenNames = 0x0065;        // open NAMES.H
inline constexpr std::uint16_t kReadItem = 0x00A3;         // read the next item
inline constexpr std::uint16_t kBuildOutputLine = 0x00B4;  // "#" and the item (see below)
inline constexpr std::uint16_t kDefineTest = 0x00C8;       // first six against "define"
inline constexpr std::uint16_t kWriteDefine = 0x00D9;      // write the output line
inline constexpr std::uint16_t kStopTest = 0x00EE;         // first six against "// EOF"
inline constexpr std::uint16_t kEndOfDataTest = 0x0101;    // anything left?
inline constexpr std::uint16_t kNormalEnd = 0x0121;        // the end: NAMES.H written out

// kBuildOutputLine was where "#" and the item were put together into a
// line of their own, which could run out of string space. The writer now
// takes the two side by side, so nothing fails there. Like the two
// first-six tests, which cannot fail either, it is not recorded; their
// values stay taken.

}  // namespace korvidal::app::location
