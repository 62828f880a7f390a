// The fixed texts of the conversion: the message lines it shows, the two
// header lines of NAMES.H, the file names and the words it looks for. All
// are plain ASCII and used byte for byte.
#pragma once

#include <string>

namespace korvidal::app::text {

inline const std::string kTitle = "KORVIDAL - DEFS.CON to NAMES.H converter";
inline const std::string kPrompt = "Press X to quit, any other key to start conversion.";
inline const std::string kQuitKey = "X";
inline const std::string kOpeningDefinitions = "Opening DEFS.CON...";
inline const std::string kDefinitionsName = "DEFS.CON";
inline const std::string kOpeningNames = "Opening NAMES.H...";
inline const std::string kNamesName = "NAMES.H";
inline const std::string kConverting = "Converting...";
inline const std::string kPrefix = "#";
inline const std::string kHeader1 = "// This names.h file created using KORVIDAL";
inline const std::string kHeader2 =
    "// Be careful when changing this file - it is parsed by Editart and Build.";
inline const std::string kDefineWord = "define";
inline const std::string kStopWord = "// EOF";
inline const std::string kClosing1 = "Done! I originally wrote this program for making a names.h file";
inline const std::string kClosing2 = "for LameDuke and my Vellumark TC";

}  // namespace korvidal::app::text
