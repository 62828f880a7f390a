// The definitions reader: DEFS.CON opened on an input channel and handed out
// one input item at a time.
//
// An item ends at a carriage return or a comma; a line feed never ends one;
// a leading double quote makes a quoted item that runs to the next double
// quote; leading spaces, TABs and line feeds and trailing spaces are
// trimmed; NUL bytes are dropped. The first Ctrl-Z byte of a disk file, or
// its physical end, is the end of data, which is never left again.
#pragma once

#include <string>
#include <string_view>

#include "textfile/file_channels.h"

namespace korvidal::textfile {

// The longest item that may be gathered, counted before trimming: one less
// than the longest string.
inline constexpr std::size_t kMaxGathered = 32766;

// Opens `name` for reading on channel `number`. Raises the run-time error
// of the failure (53, 76, 75, 70, 68, 64, 7, hardware errors).
void open_for_input(FileChannels& channels, std::string_view name, int number);

// Reads the next item into `item`. Raises 62 "Input past end of file" when
// none is left, 5 "Illegal function call" for more than 32766 gathered
// bytes, 14 "Out of string space", and the errors of a failed read.
void read_item(FileChannels& channels, int number, std::string& item);

// True when the end of data comes before any further byte; takes nothing.
bool end_of_data_test(FileChannels& channels, int number);

}  // namespace korvidal::textfile
