#ifndef TESTS_SUPPORT_POSIX_TMUX_SESSION_H_
#define TESTS_SUPPORT_POSIX_TMUX_SESSION_H_

// A real terminal for tests: a tmux server of its own (its socket in a
// temporary directory) with one detached pane running a shell script. Keys
// go in with send-keys, the pane is read back with capture-pane. Every wait
// is bounded and polls an observable state, so the speed of the machine
// does not matter.

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Polls `ready` every 20 ms for up to 10 seconds; false when it never held.
bool WaitFor(const std::function<bool()>& ready);

// `text` between single quotes for sh.
std::string ShellQuote(const std::string& text);

std::string TrimRight(std::string text);
std::vector<std::string> Lines(const std::string& text);

// Whether tmux can be run here: the tests that need it are skipped if not.
bool TmuxInstalled();

class TmuxSession {
 public:
  // Starts `sh script_path` in a `width` x `height` pane, in a UTF-8 locale;
  // the server's socket is `socket_path`. started() tells whether tmux ran.
  TmuxSession(const std::string& socket_path, const std::string& script_path,
              int width, int height);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // Runs tmux with `arguments` on this server; gives what it printed.
  std::string Tmux(const std::string& arguments) const;
  void SendKey(const std::string& name) const;
  void SendText(const std::string& text) const;
  // The pane's rows, trailing blanks cut.
  std::vector<std::string> Capture(const std::string& flags = "") const;
  // A tmux format of the pane, such as "#{cursor_y}".
  std::string Display(const std::string& format) const;
  // Makes the window `width` x `height`; the program gets SIGWINCH.
  void Resize(int width, int height) const;
  // Appends every byte the program writes to the pane from now on to `path`.
  void RecordOutput(const std::string& path) const;
  // Waits until the pane shows `rows` (trailing blanks aside) from its top;
  // when it does not, each differing row is reported as a test failure.
  bool Shows(const std::vector<std::string>& rows) const;

 private:
  std::string socket_;
  bool started_ = false;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_POSIX_TMUX_SESSION_H_
