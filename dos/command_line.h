#ifndef DOS_COMMAND_LINE_H_
#define DOS_COMMAND_LINE_H_

namespace dos {

// Builds the command tail from the program's arguments: argv[1] to
// argv[argc - 1] joined by single spaces as the shell handed them over,
// converted from the locale's codeset to Shift JIS (a byte that does not
// convert is kept as it is), and hands it to dos::SetCommandTail. Call
// setlocale first. Raises nothing.
//   okikaeru '/f"my pairs.prs"' doc.txt
//   gives the tail  /f"my pairs.prs" doc.txt
void SetCommandTailFromArguments(int argc, char** argv);

}  // namespace dos

#endif  // DOS_COMMAND_LINE_H_
