// Atomic whole-file writes: the target holds its old bytes or all of the new ones, no temporary
// file survives a failure, and a target that is not a regular file is never written into. New
// files (created, moved or written): a name already taken gives the next free one, and nothing
// that exists is replaced, not even by a second process placing the same name at once.
// Faults are real and work for root too (the CI runs as root): a file-size limit in place of a
// full disk, a folder, FIFO or device node in the target's place, a missing parent, and a close
// that fails (this binary is linked with fclose wrapped). Device nodes are made with mknod
// inside the test's own folder, never taken from /dev.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/atomic_write.h"
#include "frontend/file_messages.h"
#include "frontend/file_sync.h"
#include "frontend/new_files.h"
#include "frontend/paths.h"
#include "frontend/temp_files.h"
#include "scratch_dir.h"
#include "write_limit.h"

static bool fail_next_fclose = false;

extern "C" int __real_fclose(FILE* file);

// Closes the file for real, then reports a deferred write error when armed (as a network
// file system may at close).
extern "C" int __wrap_fclose(FILE* file) {
  int result = __real_fclose(file);
  if (!fail_next_fclose) return result;
  fail_next_fclose = false;
  errno = EIO;
  return EOF;
}

namespace {

// A path of exactly total characters under root, its folders created, the file not.
std::string make_long_path(const std::string& root, size_t total) {
  std::string path = root;
  while (total - path.size() > 201) {
    path += "/" + std::string(150, 'd');
    mkdir(path.c_str(), 0755);
  }
  return path + "/" + std::string(total - path.size() - 1, 'f');
}

std::string parent_of(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}
std::string name_of(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The file type bits of what is under the name (links not followed); 0 when nothing is.
mode_t node_type(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

const std::string OLD_BYTES = "old settings\n";

}  // namespace

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  scratch_dir dir;
  const std::string target = dir.at("settings.ini");
  ASSERT_TRUE(write_text(target, OLD_BYTES));
  const std::string bytes("new\0bytes", 9);
  EXPECT_EQ(write_file_atomic(target.c_str(), bytes.data(), bytes.size()), 1);
  EXPECT_EQ(read_text(target), bytes);
  EXPECT_EQ(write_file_atomic(dir.at("empty").c_str(), "", 0), 1);
  EXPECT_EQ(read_text(dir.at("empty")), "");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"settings.ini", "empty"}));
}

TEST(AtomicWrite, TargetsUpToTheLongestPathAreWritten) {
  // The temporary name is longer than the target's, but never needs to fit the target's buffer.
  for (size_t length : {FILE_PATH_MAX - 5, FILE_PATH_MAX - 4, FILE_PATH_MAX - 1}) {
    SCOPED_TRACE(length);
    scratch_dir dir;
    const std::string target = make_long_path(dir.path(), length);
    ASSERT_EQ(target.size(), length);
    ASSERT_TRUE(write_text(target, OLD_BYTES));
    EXPECT_EQ(write_file_atomic(target.c_str(), "new", 3), 1);
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(names_in(parent_of(target)), (std::set<std::string>{name_of(target)}));
  }
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldTargetLeavesNoTemporaryFileAndSaysWhy) {
  struct fault_case {
    const char* what;
    std::function<std::string(const scratch_dir&)> setup;  // gives the target
    size_t length;
    rlim_t limit;         // file-size limit during the write; 0 for none
    std::string message;  // what the message says; "PATH" stands for the target
  };
  auto file_with_old_bytes = [](const std::string& target) {
    EXPECT_TRUE(write_text(target, OLD_BYTES));
    return target;
  };
  auto settings = [&](const scratch_dir& dir) {
    return file_with_old_bytes(dir.at("settings.ini"));
  };
  const rlim_t none = 0;
  const fault_case cases[] = {
      {"a full disk at flush", settings, 100, 50, "file too large"},
      {"a full disk during the write", settings, 1 << 20, 50, "file too large"},
      {"a non-empty folder in the target's place",
       [](const scratch_dir& dir) {
         const std::string target = dir.at("settings.ini");
         EXPECT_EQ(mkdir(target.c_str(), 0755), 0);
         EXPECT_TRUE(write_text(target + "/keep", OLD_BYTES));
         return target;
       },
       100, none, "PATH is not a file (a folder)"},
      {"a FIFO in the target's place",
       [](const scratch_dir& dir) {
         const std::string target = dir.at("settings.ini");
         EXPECT_EQ(mkfifo(target.c_str(), 0644), 0);
         return target;
       },
       100, none, "PATH is not a file (a FIFO)"},
      {"a link to a device node in the target's place",
       [](const scratch_dir& dir) {
         // The null device's numbers, as a node of the test's own.
         EXPECT_EQ(mknod(dir.at("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         EXPECT_EQ(symlink(dir.at("device").c_str(), dir.at("shot.png").c_str()), 0);
         return dir.at("shot.png");
       },
       100, none, "PATH is not a file (a character device)"},
      {"a missing parent folder",
       [](const scratch_dir& dir) { return dir.at("missing/settings.ini"); }, 100, none,
       "no such file or directory"},
      {"a close that fails",
       [&](const scratch_dir& dir) {
         fail_next_fclose = true;
         return file_with_old_bytes(dir.at("settings.ini"));
       },
       100, none, "input/output error"},
  };

  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    const std::string target = c.setup(dir);
    const std::set<std::string> before = names_in(parent_of(target));
    const mode_t type = node_type(target);
    const std::string old_content = type == S_IFREG ? read_text(target) : "";
    const std::string data(c.length, 'n');

    char message[FILE_MESSAGE_MAX] = "";
    int result;
    if (c.limit) {
      write_limit limit(c.limit);
      result =
          write_file_atomic_msg(target.c_str(), data.data(), data.size(), message, sizeof message);
    } else {
      result =
          write_file_atomic_msg(target.c_str(), data.data(), data.size(), message, sizeof message);
    }
    fail_next_fclose = false;

    EXPECT_EQ(result, 0);
    std::string expected = c.message;
    if (expected.rfind("PATH", 0) == 0) expected.replace(0, 4, target);
    EXPECT_EQ(message, expected);
    EXPECT_EQ(node_type(target), type);
    if (type == S_IFREG) {
      EXPECT_EQ(read_text(target), old_content);
    }
    EXPECT_EQ(names_in(parent_of(target)), before);
    if (type == S_IFDIR) {
      EXPECT_EQ(read_text(target + "/keep"), OLD_BYTES);
    }
  }
}

// The steps on the way to the disk as the observer saw them: "data NAME", "rename NAME",
// "folder NAME", the names relative to the scratch folder and a temporary file's name as "TEMP".
std::vector<std::string> sync_steps;
std::string sync_root;

void record_sync_step(int32_t step, const char* path) {
  static const char* const KINDS[] = {"data ", "rename ", "folder "};
  std::string name = path;
  if (name.rfind(sync_root + "/", 0) == 0) name = name.substr(sync_root.size() + 1);
  const size_t slash = name.rfind('/') + 1;
  if (name.compare(slash, 1, ".") == 0 && name.size() > 4 &&
      name.compare(name.size() - 4, 4, ".tmp") == 0) {
    name = name.substr(0, slash) + "TEMP";
  }
  sync_steps.push_back(KINDS[step] + name);
}

// Watches the syncs and renames of one write under root.
struct sync_watch {
  explicit sync_watch(const std::string& root) {
    sync_root = root;
    sync_steps.clear();
    file_sync_observer = record_sync_step;
  }
  ~sync_watch() { file_sync_observer = nullptr; }
};

mode_t permission_bits(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string link_text(const std::string& path) {
  char text[512];
  const ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "<no link>" : std::string(text, size_t(n));
}

// A settings.ini kept in a dotfiles folder and linked into the data folder, a private file, a
// link to nothing: each written as a careful program writes it, the data on the disk before the
// rename and the folder after it.
TEST(AtomicWrite, ALinkIsWrittenAtItsTargetAModeIsKeptAndTheDataReachesTheDiskBeforeTheRename) {
  const mode_t umask_now = umask(022);
  umask(umask_now);
  struct link_case {
    const char* what;
    std::function<void(const scratch_dir&)> make;  // puts what is there at data/settings.ini
    const char* written;  // the file that gets the new bytes, or "" when the write is refused
    mode_t mode;          // its permission bits afterwards
    const char* message;  // "PATH" stands for data/settings.ini
  };
  auto file_of_mode = [](const std::string& path, mode_t mode) {
    EXPECT_TRUE(write_text(path, OLD_BYTES));
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
  };
  const link_case cases[] = {
      {"a missing file", [](const scratch_dir&) {}, "data/settings.ini", 0666 & ~umask_now, ""},
      {"a file of mode 600",
       [&](const scratch_dir& d) { file_of_mode(d.at("data/settings.ini"), 0600); },
       "data/settings.ini", 0600, ""},
      {"a read-only file of mode 444",
       [&](const scratch_dir& d) { file_of_mode(d.at("data/settings.ini"), 0444); },
       "data/settings.ini", 0444, ""},
      {"a relative link to a file of mode 640 in another folder",
       [&](const scratch_dir& d) {
         file_of_mode(d.at("dotfiles/settings.ini"), 0640);
         EXPECT_EQ(symlink("../dotfiles/settings.ini", d.at("data/settings.ini").c_str()), 0);
       },
       "dotfiles/settings.ini", 0640, ""},
      {"a link to a link to a file",
       [&](const scratch_dir& d) {
         file_of_mode(d.at("dotfiles/real.ini"), 0600);
         EXPECT_EQ(
             symlink(d.at("dotfiles/real.ini").c_str(), d.at("dotfiles/settings.ini").c_str()), 0);
         EXPECT_EQ(symlink("../dotfiles/settings.ini", d.at("data/settings.ini").c_str()), 0);
       },
       "dotfiles/real.ini", 0600, ""},
      {"a link to nothing",
       [](const scratch_dir& d) {
         EXPECT_EQ(symlink("../dotfiles/settings.ini", d.at("data/settings.ini").c_str()), 0);
       },
       "", 0, "PATH is a link to a missing file"},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    ASSERT_EQ(mkdir(dir.at("data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.at("dotfiles").c_str(), 0755), 0);
    c.make(dir);
    const std::string target = dir.at("data/settings.ini");
    const std::string link_before = link_text(target);
    const std::set<std::string> dotfiles_before = names_in(dir.at("dotfiles"));
    char message[FILE_MESSAGE_MAX] = "";
    int result;
    {
      sync_watch watch(dir.path());
      result = write_file_atomic_msg(target.c_str(), "new", 3, message, sizeof message);
    }
    EXPECT_EQ(link_text(target), link_before) << "a link stays the link it was";
    if (!c.written[0]) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(std::string(message), target + (c.message + 4));
      EXPECT_EQ(names_in(dir.at("dotfiles")), dotfiles_before) << "nothing made through the link";
      EXPECT_EQ(sync_steps, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(result, 1) << message;
    EXPECT_EQ(read_text(dir.at(c.written)), "new");
    EXPECT_EQ(permission_bits(dir.at(c.written)), c.mode);
    const std::string folder = std::string(c.written).substr(0, std::string(c.written).rfind('/'));
    const std::vector<std::string> in_order = {
        "data " + folder + "/TEMP", "rename " + std::string(c.written), "folder " + folder};
    EXPECT_EQ(sync_steps, in_order);
    EXPECT_EQ(names_in(dir.at(folder)).count(std::string(c.written).substr(folder.size() + 1)), 1u);
  }

  // A new file under a free name (a screenshot) is on the disk before its name is, too.
  scratch_dir dir;
  char placed[FILE_PATH_MAX] = "";
  char message[FILE_MESSAGE_MAX] = "";
  {
    sync_watch watch(dir.path());
    ASSERT_EQ(
        write_file_new_msg(dir.at("shot.png").c_str(), "png", 3, placed, message, sizeof message),
        1)
        << message;
  }
  EXPECT_EQ(sync_steps, (std::vector<std::string>{"data TEMP", "folder " + dir.path()}));
}

TEST(AtomicWrite, ALinkAtTheOldFixedTemporaryNameIsNeitherFollowedNorTouched) {
  scratch_dir dir;
  const std::string outside = dir.at("outside.txt");
  ASSERT_TRUE(write_text(outside, "not the program's\n"));
  ASSERT_EQ(mkdir(dir.at("data").c_str(), 0755), 0);
  const std::string target = dir.at("data/settings.ini");
  ASSERT_EQ(symlink(outside.c_str(), (target + ".tmp").c_str()), 0);
  EXPECT_EQ(write_file_atomic(target.c_str(), "new", 3), 1);
  EXPECT_EQ(read_text(target), "new");
  EXPECT_EQ(read_text(outside), "not the program's\n");
  EXPECT_EQ(node_type(target + ".tmp"), mode_t(S_IFLNK));
  EXPECT_EQ(names_in(dir.at("data")), (std::set<std::string>{"settings.ini", "settings.ini.tmp"}));
}

TEST(AtomicWrite, TwoProcessesWritingOneTargetNeverMeetInATemporaryFile) {
  scratch_dir dir;
  const std::string target = dir.at("autosave.fest");
  const std::string mine(64 * 1024, 'p'), theirs(48 * 1024, 'c');
  const int rounds = 300;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    for (int i = 0; i < rounds; i++)
      failures += !write_file_atomic(target.c_str(), theirs.data(), theirs.size());
    _exit(failures ? 1 : 0);
  }
  int failures = 0;
  for (int i = 0; i < rounds; i++)
    failures += !write_file_atomic(target.c_str(), mine.data(), mine.size());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
  EXPECT_EQ(failures, 0);
  const std::string last = read_text(target);
  EXPECT_TRUE(last == mine || last == theirs) << last.size() << " bytes";
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"autosave.fest"}));
}

TEST(StaleTemporaryFiles, OnlyRegularFilesOfTheTemporaryShapeAreRemoved) {
  scratch_dir dir;
  const char* removed[] = {".settings.ini.Ab3dE9.tmp", ".slot01.fest.000000.tmp"};
  const char* kept[] = {"settings.ini",           "settings.ini.tmp",         ".settings.ini.tmp",
                        ".settings.ini.Ab3d.tmp", ".settings.ini.Ab3dE!.tmp", "x.Ab3dE9.tmp",
                        ".notes.Ab3dE9.txt"};
  for (const char* name : removed) ASSERT_TRUE(write_text(dir.at(name), "partial"));
  for (const char* name : kept) ASSERT_TRUE(write_text(dir.at(name), "keep"));
  // A folder and a link of the same shape are not files an atomic write leaves behind.
  ASSERT_EQ(mkdir(dir.at(".folder.Zz9Zz9.tmp").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.at("settings.ini").c_str(), dir.at(".link.Zz9Zz9.tmp").c_str()), 0);

  EXPECT_EQ(remove_stale_temp_files(dir.path().c_str()), 2);
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert(".folder.Zz9Zz9.tmp");
  expected.insert(".link.Zz9Zz9.tmp");
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_EQ(remove_stale_temp_files(dir.at("missing").c_str()), 0);

  // A writer killed in mid-write (here by SIGXFSZ, which the program ignores but this child
  // does not) leaves exactly the kind of file the clean-up is for.
  const std::string target = dir.at("settings.ini");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    const std::string data(100, 'n');
    write_file_atomic(target.c_str(), data.data(), data.size());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  EXPECT_EQ(names_in(dir.path()).size(), expected.size() + 1);
  EXPECT_EQ(remove_stale_temp_files(dir.path().c_str()), 1);
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_EQ(read_text(target), "keep");
}

// The three ways a new file comes to be, each given a folder of its own for what it needs
// besides, the wanted path and the bytes; each fills placed and answers 1, or 0 with msg.
struct new_file_way {
  const char* what;
  int (*make)(const scratch_dir& dir, const std::string& path, const std::string& bytes,
              char* placed, char* msg);
};

const new_file_way NEW_FILE_WAYS[] = {
    {"created",
     [](const scratch_dir&, const std::string& path, const std::string& bytes, char* placed,
        char* msg) {
       FILE* file = file_create_new(path.c_str(), placed, msg, FILE_MESSAGE_MAX);
       if (!file) return 0;
       fputs(bytes.c_str(), file);
       return fclose(file) == 0 ? 1 : 0;
     }},
    {"moved",
     [](const scratch_dir& dir, const std::string& path, const std::string& bytes, char* placed,
        char* msg) {
       const std::string from = dir.at("source-" + std::to_string(getpid()) + ".part");
       EXPECT_TRUE(write_text(from, bytes));
       const int moved = file_move_new(from.c_str(), path.c_str(), placed, msg, FILE_MESSAGE_MAX);
       EXPECT_EQ(exists_at_all(from), !moved);
       unlink(from.c_str());
       return moved;
     }},
    {"written",
     [](const scratch_dir&, const std::string& path, const std::string& bytes, char* placed,
        char* msg) {
       return write_file_new_msg(path.c_str(), bytes.data(), bytes.size(), placed, msg,
                                 FILE_MESSAGE_MAX);
     }},
};

TEST(NewFile, ATakenNameGivesTheNextFreeNameBeforeTheExtensionAndNothingIsReplaced) {
  struct taken_case {
    const char* wanted;
    std::vector<const char*> taken;  // regular files already there, "name/" a folder, "name@" a
                                     // link to nothing
    const char* placed;
  };
  const taken_case cases[] = {
      {"shot.png", {}, "shot.png"},
      {"shot.png", {"shot.png"}, "shot-2.png"},
      {"shot.png", {"shot.png", "shot-2.png", "shot-3.png"}, "shot-4.png"},
      {"shot.png", {"shot.png", "shot-3.png"}, "shot-2.png"},
      {"x.nv.bad", {"x.nv.bad"}, "x.nv-2.bad"},
      {"notes", {"notes"}, "notes-2"},
      {".hidden", {".hidden"}, ".hidden-2"},
      {"movie.femv", {"movie.femv/"}, "movie-2.femv"},
      {"movie.femv", {"movie.femv@"}, "movie-2.femv"},
  };
  for (const new_file_way& way : NEW_FILE_WAYS) {
    for (const taken_case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + " as " + c.wanted + " beside " +
                   std::to_string(c.taken.size()) + " taken names");
      scratch_dir dir;
      std::set<std::string> expected = {c.placed};
      for (std::string name : c.taken) {
        const char kind = name.back();
        if (kind == '/' || kind == '@') name.pop_back();
        if (kind == '/') {
          ASSERT_EQ(mkdir(dir.at(name).c_str(), 0755), 0);
        } else if (kind == '@') {
          ASSERT_EQ(symlink(dir.at("elsewhere").c_str(), dir.at(name).c_str()), 0);
        } else {
          ASSERT_TRUE(write_text(dir.at(name), "older " + name));
        }
        expected.insert(name);
      }
      char placed[FILE_PATH_MAX] = "";
      char message[FILE_MESSAGE_MAX] = "";
      ASSERT_EQ(way.make(dir, dir.at(c.wanted), "new bytes", placed, message), 1) << message;
      EXPECT_EQ(std::string(placed), dir.at(c.placed));
      EXPECT_EQ(read_text(dir.at(c.placed)), "new bytes");
      EXPECT_EQ(names_in(dir.path()), expected);
      for (const char* name : c.taken) {
        if (node_type(dir.at(name)) == S_IFREG) {
          EXPECT_EQ(read_text(dir.at(name)), "older " + std::string(name));
        }
      }
      EXPECT_FALSE(exists_at_all(dir.at("elsewhere")));  // no file made through the link
    }
  }
}

TEST(NewFile, AFailureSaysWhyAndLeavesNothingBehind) {
  for (const new_file_way& way : NEW_FILE_WAYS) {
    SCOPED_TRACE(way.what);
    scratch_dir dir;
    char placed[FILE_PATH_MAX] = "";
    char message[FILE_MESSAGE_MAX] = "";
    EXPECT_EQ(way.make(dir, dir.at("missing/shot.png"), "x", placed, message), 0);
    EXPECT_STREQ(message, "no such file or directory");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
  }
  // A full disk while the new file is written: no temporary file and no new file stay.
  scratch_dir dir;
  ASSERT_TRUE(write_text(dir.at("shot.png"), "older"));
  char placed[FILE_PATH_MAX] = "";
  char message[FILE_MESSAGE_MAX] = "";
  const std::string data(1 << 20, 'n');
  {
    write_limit disk_full(1000);
    EXPECT_EQ(write_file_new_msg(dir.at("shot.png").c_str(), data.data(), data.size(), placed,
                                 message, sizeof message),
              0);
  }
  EXPECT_STREQ(message, "file too large");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"shot.png"});
  EXPECT_EQ(read_text(dir.at("shot.png")), "older");
}

TEST(NewFile, TwoProcessesPlacingOneNameAtOnceEachKeepEveryFileOfTheirs) {
  for (const new_file_way& way : NEW_FILE_WAYS) {
    SCOPED_TRACE(way.what);
    scratch_dir dir;
    ASSERT_EQ(mkdir(dir.at("shots").c_str(), 0755), 0);
    const std::string wanted = dir.at("shots/shot.png");
    const int rounds = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < rounds; i++) {
        char placed[FILE_PATH_MAX], message[FILE_MESSAGE_MAX];
        failures += !way.make(dir, wanted, "theirs " + std::to_string(i), placed, message);
      }
      _exit(failures ? 1 : 0);
    }
    int failures = 0;
    for (int i = 0; i < rounds; i++) {
      char placed[FILE_PATH_MAX], message[FILE_MESSAGE_MAX];
      failures += !way.make(dir, wanted, "mine " + std::to_string(i), placed, message);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
    EXPECT_EQ(failures, 0);
    std::set<std::string> contents;
    for (const std::string& name : names_in(dir.at("shots"))) {
      contents.insert(read_text(dir.at("shots/" + name)));
    }
    EXPECT_EQ(contents.size(), size_t(2 * rounds)) << "a file of one writer replaced another";
    EXPECT_TRUE(contents.count("mine 0") && contents.count("theirs " + std::to_string(rounds - 1)));
  }
}
