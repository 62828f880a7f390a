// The names writer: NAMES.H opened on an output channel, lines turned into
// bytes through a 512-byte write buffer, and Close all.
//
// An existing NAMES.H is reused in place and keeps its old contents until
// the first write-out, which cuts it to length zero first. The buffer goes
// to the file only when a byte arrives while it is full, and its last 1 to
// 512 bytes at Close all; nothing is added when the file is closed.
#pragma once

#include <string_view>

#include "textfile/file_channels.h"

namespace korvidal::textfile {

// Opens `name` for writing on channel `number`, creating it when it does
// not exist. Raises 55 when an open channel already holds the same file,
// and the run-time error of any failure to open or create it.
void open_for_output(FileChannels& channels, std::string_view name, int number);

// Appends `text`, then CR LF, to the output of channel `number`.
void write_line(FileChannels& channels, int number, std::string_view text);

// Writes out and closes every open channel, lowest number first. A failure
// raises its run-time error after the failing channel has been released or
// has nothing left to write, so that a second Close all comes to an end.
void close_all(FileChannels& channels);

}  // namespace korvidal::textfile
