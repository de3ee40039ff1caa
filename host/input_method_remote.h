#ifndef HOST_INPUT_METHOD_REMOTE_H_
#define HOST_INPUT_METHOD_REMOTE_H_

// The desktop's input method, fcitx5, reached through `fcitx5-remote`.

namespace host {

// Runs `fcitx5-remote` with `argument` ("-o" on, "-c" off) or with none
// (nullptr: it only tells the state) and gives whether it exited 0. The
// program is found on PATH and run without a shell, its standard streams on
// /dev/null; one that has not ended after about a second is killed with
// whatever it started. A failure of any kind gives false; nothing is raised.
bool RunInputMethodRemote(const char* argument);

}  // namespace host

#endif  // HOST_INPUT_METHOD_REMOTE_H_
