#ifndef TOOLBOX_SPLIT_COMMAND_LINE_H_
#define TOOLBOX_SPLIT_COMMAND_LINE_H_

// The command-line splitter: the words of the program's command line, by
// number. Letters arrive in upper case; a word that began with a switch
// character (/ or -) holds the marker byte 0x1B in its place.

#include "shiftjis/text.h"

namespace toolbox {

// The marker that stands for the slash or hyphen of a switch word.
inline constexpr char kSwitchMarker = '\x1B';

// Returns a copy of command-line word n (1 to 20); word 0 and any word past
// the last are empty, and so is any n outside 0 to 20. The first call reads
// dos::CommandTail() once and splits it; later calls never look at the
// command line again. Raises nothing of its own.
//   tail "/fmy.prs doc.txt": word 1 is "\x1B" "FMY.PRS", word 2 "DOC.TXT".
shiftjis::Text SplitCommandLine(int n);

// For tests only: forgets the split and every word, so that the next call of
// SplitCommandLine reads the command tail again.
void ResetSplitterForTest();

}  // namespace toolbox

#endif  // TOOLBOX_SPLIT_COMMAND_LINE_H_
