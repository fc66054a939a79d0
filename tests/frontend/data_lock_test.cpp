// The data folder's lock: taken through a read-only descriptor when the lock file cannot be
// written, and, when it cannot be taken at all, what stands in its way, named without ever
// waiting on it or making a file through it. A second process kept out, start-up's use of the
// lock and what the person is told are the whole run's tests (tests/app/frontend_run_test).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "as_nobody.h"
#include "frontend/data_lock.h"
#include "frontend/file_messages.h"
#include "scratch_dir.h"

namespace {

// Whether another open of the lock file is kept from the lock (what a second copy meets).
bool locked_against_others(const std::string& lock) {
  const int fd = open(lock.c_str(), O_RDONLY);
  const bool kept_out = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) close(fd);
  return kept_out;
}

}  // namespace

// A run as root left the lock file (0644, root's); this run is another user's. A link to a
// lock file counts as the file.
TEST(DataFolderLock, ALockFileThatCannotBeWrittenIsStillLocked) {
  struct held_case {
    const char* what;
    std::function<void(const scratch_dir&)> make;
    int as_nobody;
  };
  const held_case cases[] = {
      {"root's lock file, for another user",
       [](const scratch_dir& dir) { write_text(dir.at("frontend.lock"), ""); }, 1},
      {"a link to a lock file",
       [](const scratch_dir& dir) {
         write_text(dir.at("elsewhere.lock"), "");
         symlink(dir.at("elsewhere.lock").c_str(), dir.at("frontend.lock").c_str());
       },
       0},
  };
  for (const held_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    c.make(dir);
    const std::string lock = dir.at("frontend.lock");
    const int status = run_as_nobody(c.as_nobody, [&] {
      char message[FILE_MESSAGE_MAX] = "unset";
      if (data_folder_lock(dir.path().c_str(), message, sizeof message) != 1) return 1;
      if (message[0]) return 2;
      if (!locked_against_others(lock)) return 3;
      data_folder_unlock();
      return locked_against_others(lock) ? 4 : 0;
    });
    EXPECT_EQ(status, 0);
  }
}

TEST(DataFolderLock, WhatCannotBeLockedIsNamedNeverWaitedOnAndNeverWrittenThrough) {
  struct refused_case {
    const char* what;
    std::function<void(const scratch_dir&)> make;
    const char* message;  // PATH stands for the lock file
    int as_nobody;
  };
  const std::string lock_name = "frontend.lock";
  const refused_case cases[] = {
      {"a folder", [&](const scratch_dir& d) { mkdir(d.at(lock_name).c_str(), 0755); },
       "PATH is not a file (a folder)", 0},
      // Opening a FIFO for reading or writing alone waits for the other end.
      {"a FIFO", [&](const scratch_dir& d) { mkfifo(d.at(lock_name).c_str(), 0644); },
       "PATH is not a file (a FIFO)", 0},
      {"a link to nothing",
       [&](const scratch_dir& d) { symlink(d.at("made").c_str(), d.at(lock_name).c_str()); },
       "PATH is a link to a missing file", 0},
      {"a link to a device node",
       [&](const scratch_dir& d) {
         mknod(d.at("device").c_str(), S_IFCHR | 0666, makedev(1, 3));
         symlink(d.at("device").c_str(), d.at(lock_name).c_str());
       },
       "PATH is not a file (a character device)", 0},
      {"a lock file this user may not even read",
       [&](const scratch_dir& d) {
         write_text(d.at(lock_name), "");
         chmod(d.at(lock_name).c_str(), 0600);
       },
       "permission denied", 1},
      // The failed creation's reason, not that of the look that follows it.
      {"no lock file in a data folder this user may not write",
       [&](const scratch_dir& d) { chmod(d.path().c_str(), 0755); }, "permission denied", 1},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    c.make(dir);
    std::string expected = c.message;
    if (expected.rfind("PATH", 0) == 0) expected.replace(0, 4, dir.at(lock_name));
    const int status = run_as_nobody(c.as_nobody, [&] {
      char message[FILE_MESSAGE_MAX] = "";
      const int result = data_folder_lock(dir.path().c_str(), message, sizeof message);
      data_folder_unlock();
      return result == 1 && message == expected ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists_at_all(dir.at("made")));
  }
}
