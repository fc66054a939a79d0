// A process of the test's own standing for another copy of the program: it is forked, runs a
// piece of set-up (takes a lock, opens a log) and then waits until it is killed. It is killed
// and reaped when the object goes, however the test ends, so that no child outlives a failed
// check (and holds the test's output open).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

class held_child {
 public:
  // Forks and runs `setup` in the child; ready() says whether it answered true.
  explicit held_child(const std::function<bool()>& setup) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const char ok = setup() ? 'y' : 'n';
      if (write(ends[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();  // until killed
    }
    close(ends[1]);
    char ok = 0;
    ready_ = pid_ > 0 && read(ends[0], &ok, 1) == 1 && ok == 'y';
    close(ends[0]);
  }
  ~held_child() { end(); }
  held_child(const held_child&) = delete;
  held_child& operator=(const held_child&) = delete;

  bool ready() const { return ready_; }

  // Kills the child now, as a crash would end it (nothing when it is gone already).
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};
