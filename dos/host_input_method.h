#ifndef DOS_HOST_INPUT_METHOD_H_
#define DOS_HOST_INPUT_METHOD_H_

// The desktop's input method, offered as the MS-KANJI API: when the
// session's fcitx5 answers `fcitx5-remote`, the "MS$KANJI" device is
// installed, its control data giving the address of an entry that takes
// the request of function 5 and switches the desktop's input method on
// (mode 800Ah, `fcitx5-remote -o`) or off (8001h, `fcitx5-remote -c`).
// Every other request does nothing. The remote itself is run by
// host/input_method_remote.h.

namespace dos {

// Asks once per run whether fcitx5 answers, and installs the device and
// its entry when it does. Gives whether they are installed. A failure of
// any kind (no such program, no session bus, no input method running, no
// answer in time) means absent: nothing is installed, nothing is raised.
bool InstallHostInputMethod();

// For tests only: removes the device and its entry and forgets the answer,
// so that the next InstallHostInputMethod asks again.
void ResetHostInputMethodForTest();

}  // namespace dos

#endif  // DOS_HOST_INPUT_METHOD_H_
