// How a run of the program starts the conversion and where its lines go.
#pragma once

namespace korvidal::app {

enum class RunMode {
  kKeyPrompt,  // the title and the prompt, then one key decides: x quits
  kBatch,      // no key and no terminal: converts at once, lines as plain text
  kCheck,      // no key and no terminal: compares the lines with NAMES.H, writes nothing
};

}  // namespace korvidal::app
