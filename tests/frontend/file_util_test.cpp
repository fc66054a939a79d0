// Paths, folder creation, whole-file reads, listings, locations and the log line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/dir_listing.h"
#include "frontend/file_messages.h"
#include "frontend/file_read.h"
#include "frontend/file_write.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "held_child.h"
#include "scratch_dir.h"

namespace {

// Sets or unsets HOME for one test and puts the old value back.
class home_override {
 public:
  // Records whether HOME was set before changing it, because restoring has to tell "was unset"
  // apart from "was set"; passing null unsets HOME for the scope of the object.
  explicit home_override(const char* value) {
    const char* old = getenv("HOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
  }
  // Puts HOME back as it was at construction, either the saved text or unset, so later tests see
  // the process environment unchanged.
  ~home_override() {
    if (had_)
      setenv("HOME", old_.c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  // True when HOME existed at construction; old_ holds a meaningful value only in that case.
  bool had_;
  std::string old_;
};

// Copies the first count entry names into strings so that a whole listing can be compared with one
// EXPECT_EQ; count must not exceed the length of the array.
std::vector<std::string> names_of(const dir_entry* entries, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) names.push_back(entries[i].name);
  return names;
}

// The line without its "[HH:MM:SS] " stamp, or "<no stamp>" when it does not start with one.
std::string unstamped(const std::string& line) {
  // The pattern is eleven characters long, the size of the stamp. Each '0' accepts any decimal
  // digit and every other character must match exactly. For example, "[12:34:56] hi\n" passes and
  // gives "hi\n", while "[12:3x:56] hi" fails at index 5.
  const char* shape = "[00:00:00] ";
  // Checked before the loop so that the loop never reads past the end of a short line.
  if (line.size() < 11) return "<no stamp>";
  for (size_t i = 0; i < 11; i++) {
    bool digit = shape[i] == '0';
    // The cast to unsigned char keeps isdigit defined for bytes above 127.
    if (digit ? !isdigit((unsigned char)line[i]) : line[i] != shape[i]) return "<no stamp>";
  }
  // What follows the stamp is returned as it stands, including its trailing newline, so callers
  // compare against texts ending in "\n".
  return line.substr(11);
}

// Splits text after each '\n' (the pieces keep it).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each piece runs up to and including the next '\n', and a last piece without one is kept as it
  // is. For example, "a\nb" gives "a\n" and "b", while "" gives no pieces at all, so an empty log
  // counts as zero lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

}  // namespace

TEST(PathJoin, JoinsWithOneSeparatorAndReportsCuts) {
  struct join_case {
    const char* folder;
    const char* name;
    size_t size;
    const char* expected;
    int fit;
  };
  // Each case gives the buffer size passed to path_join and whether the result fit. A separator is
  // added only when the folder does not already end in '/' or '\\', and an empty folder still
  // gives a leading '/'. For example, "/data" + "ab" needs 8 characters plus NUL in an 8-byte
  // buffer, so the result is cut to 7 characters, "/data/a", and the call returns 0.
  const join_case cases[] = {
      {"/data/", "x", 64, "/data/x", 1},
      {"/data", "x", 64, "/data/x", 1},
      {"C:\\games\\", "x", 64, "C:\\games\\x", 1},
      {"", "x", 64, "/x", 1},
      {"/data", "a", 8, "/data/a", 1},   // exactly fills the buffer
      {"/data", "ab", 8, "/data/a", 0},  // one character too many
      {"/data", "long.zip", 4, "/da", 0},
  };
  for (const join_case& c : cases) {
    char out[64];
    // Filling the buffer with 'Z' means a result left without a NUL would make EXPECT_STREQ run
    // into the filler, so the check also proves the output is terminated.
    memset(out, 'Z', sizeof out);
    EXPECT_EQ(path_join(out, c.size, c.folder, c.name), c.fit) << c.folder << " + " << c.name;
    EXPECT_STREQ(out, c.expected) << c.folder << " + " << c.name;
  }
}

TEST(PathParent, GivesTheFolderAboveWithRootsKept) {
  // Each pair is a path and its expected parent. A bare name has the empty parent, a root ("/" or
  // "C:\\") is its own parent, and '/' and '\\' both count as separators, even mixed. A trailing
  // separator is treated as the last separator, so "/a/b/" gives "/a/b".
  const char* cases[][2] = {
      {"cobaltin.zip", ""},
      {"/file.zip", "/"},
      {"/roms", "/"},
      {"/", "/"},
      {"/a/b", "/a"},
      {"/a/b/", "/a/b"},
      {"C:\\roms", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\roms\\x.zip", "C:\\roms"},
      {"roms\\x.zip", "roms"},
      {"a/b\\c", "a/b"},
  };
  for (const auto& c : cases) {
    char out[64];
    path_parent(c[0], out, sizeof out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
  // The copy is cut before the separator is looked for.
  char small[6];
  // With 6 bytes the copy holds only "/abc/", five characters, and the parent of that is "/abc",
  // not "/abc/def".
  path_parent("/abc/def/ghi", small, sizeof small);
  EXPECT_STREQ(small, "/abc");
}

TEST(PathBasename, PointsJustAfterTheLastSeparator) {
  const char* cases[][2] = {
      {"/roms/cobaltin.zip", "cobaltin.zip"},
      {"cobaltin.zip", "cobaltin.zip"},
      {"C:\\roms\\x.zip", "x.zip"},
      {"/roms/", ""},
  };
  // A trailing separator leaves an empty name, not the last folder's name.
  for (const auto& c : cases) EXPECT_STREQ(path_basename(c[0]), c[1]) << c[0];
}

TEST(PathMakeAbsolute, ReadsARelativePathFromTheWorkingFolderAndLeavesAWholeOneAlone) {
  scratch_dir dir;
  // The scratch folder is resolved first so the expected texts use the same physical path that
  // path_make_absolute produces when it resolves the folder part.
  char* resolved = realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  const std::string root = resolved;
  free(resolved);
  ASSERT_EQ(mkdir((root + "/roms").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/work").c_str(), 0755), 0);
  // "linked" points at the roms folder. "game.zip" is a relative link whose target is never
  // created, so resolving the name itself would fail.
  ASSERT_EQ(symlink((root + "/roms").c_str(), (root + "/work/linked").c_str()), 0);
  ASSERT_EQ(symlink("../roms/cobaltin.zip", (root + "/work/game.zip").c_str()), 0);
  // chdir changes the working folder for the whole process, so the old one is saved here and
  // restored at the end.
  char old_cwd[FILE_PATH_MAX];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir((root + "/work").c_str()), 0);

  // A relative path is joined to the working folder, and its folder part is resolved by the
  // system. "linked/.." therefore climbs from the link's target, root/roms, to root, not back to
  // work. The last component stays as written, a trailing separator is dropped, and names under
  // missing folders are still joined.
  const std::pair<std::string, std::string> cases[] = {
      {"/elsewhere/../x.zip", "/elsewhere/../x.zip"},  // a whole path stays as written
      {"", ""},
      {"cobaltin.zip", root + "/work/cobaltin.zip"},
      {"./../roms/cobaltin.zip", root + "/roms/cobaltin.zip"},
      {"linked/cobaltin.zip",
       root + "/roms/cobaltin.zip"},          // the folder part as the system reads it
      {"game.zip", root + "/work/game.zip"},  // the name itself as written
      {"../roms/", root + "/roms"},
      {"linked/..", root},
      {".", root + "/work"},
      {"missing/deeper/x.zip", root + "/work/missing/deeper/x.zip"},
  };
  for (const auto& [given, expected] : cases) {
    char out[FILE_PATH_MAX];
    EXPECT_EQ(path_make_absolute(given.c_str(), out, sizeof out), 1) << given;
    EXPECT_EQ(std::string(out), expected) << given;
  }
  // Passing the same buffer as input and output must still give the full resolved path.
  char in_place[FILE_PATH_MAX] = "../roms/cobaltin.zip";
  EXPECT_EQ(path_make_absolute(in_place, in_place, sizeof in_place), 1);
  EXPECT_EQ(std::string(in_place), root + "/roms/cobaltin.zip");
  // A result that would be cut is not made: the path stays as given.
  char small[8];
  // root + "/work/x.zip" cannot fit in 8 bytes, so the call returns 0. The 5-character input,
  // which does fit, is what is left in small.
  EXPECT_EQ(path_make_absolute("x.zip", small, sizeof small), 0);
  EXPECT_STREQ(small, "x.zip");
  // Restores the working folder saved at the start.
  ASSERT_EQ(chdir(old_cwd), 0);
}

TEST(PathMakeDirs, CreatesEveryMissingFolderAndRefusesWhatCannotBeAFolder) {
  scratch_dir dir;
  // A regular file named "file" stands where a folder would have to be created.
  ASSERT_TRUE(write_text(dir.at("file"), "x"));
  struct make_case {
    std::string path;
    int result;
  };
  // The result is 1 when the whole chain exists as folders afterwards. It is 0 when any component
  // is a regular file, or when the path is longer than the function can hold. The doubled
  // separator in "a//d" acts as one, creating a/d.
  const make_case cases[] = {
      {dir.at("a/b/c/"), 1},                // nested, trailing separator
      {dir.at("a/b/c"), 1},                 // already there
      {dir.at("a//d"), 1},                  // doubled separator
      {dir.at("file"), 0},                  // a regular file is in the way
      {dir.at("file/sub"), 0},              // ... or above
      {dir.at(std::string(2100, 'n')), 0},  // too long to hold
  };
  for (const make_case& c : cases) {
    EXPECT_EQ(path_make_dirs(c.path.c_str()), c.result) << c.path;
  }
  // The folders made along the way must all exist, and the blocking file must still be a regular
  // file, not replaced.
  EXPECT_TRUE(path_is_dir(dir.at("a").c_str()));
  EXPECT_TRUE(path_is_dir(dir.at("a/b").c_str()));
  EXPECT_TRUE(path_is_dir(dir.at("a/b/c").c_str()));
  EXPECT_TRUE(path_is_dir(dir.at("a/d").c_str()));
  EXPECT_TRUE(path_is_file(dir.at("file").c_str()));
  EXPECT_FALSE(path_is_dir(dir.at("file").c_str()));
  EXPECT_FALSE(path_is_file(dir.at("a").c_str()));
}

TEST(ReadFile, GivesTheBytesWithATerminatingNul) {
  scratch_dir dir;
  ASSERT_TRUE(write_text(dir.at("empty"), ""));
  // length starts at 99 so the test sees read_file store 0 for an empty file rather than leave it
  // untouched.
  uint64_t length = 99;
  uint8_t* data = read_file(dir.at("empty").c_str(), &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 0u);
  // Even an empty file gives a non-null buffer with a NUL at index 0, so a result can always be
  // treated as a C string.
  EXPECT_EQ(data[0], 0);
  free(data);

  // The bytes include an embedded NUL and 0xff, so only length, not strlen, gives the size;
  // data[5] is the terminator added after the five bytes.
  const std::string bytes("a\0b\xff\n", 5);
  ASSERT_TRUE(write_text(dir.at("binary"), bytes));
  data = read_file(dir.at("binary").c_str(), &length);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(length, 5u);
  EXPECT_EQ(std::string((const char*)data, 5), bytes);
  EXPECT_EQ(data[5], 0);
  free(data);
}

TEST(ReadFile, GivesNullForAMissingFileOrAFolder) {
  scratch_dir dir;
  // length starts at 7 to show that a failure sets it to 0.
  uint64_t length = 7;
  EXPECT_EQ(read_file(dir.at("missing").c_str(), &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(read_file(dir.path().c_str(), &length), nullptr);
}

TEST(ReadFile, OnlyRegularFilesWithinTheBoundAreReadAndEveryRefusalSaysWhy) {
  scratch_dir dir;
  // Exactly 8 bytes, so the bound is shown to be inclusive: a bound of 8 accepts the file and a
  // bound of 7 refuses it.
  ASSERT_TRUE(write_text(dir.at("small"), "12345678"));
  ASSERT_TRUE(write_text(dir.at("sparse"), "x"));
  // Truncating the file upward makes it report a size of 3 GiB while using almost no disk, so the
  // refusal has to come from checking the size before reading.
  ASSERT_EQ(truncate(dir.at("sparse").c_str(), 3ll << 30), 0);  // 3 GiB, taking no room
  // Opening these for reading would wait for a writer or act on a device.
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0644), 0);
  ASSERT_EQ(mknod(dir.at("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  // The link to the device checks that a link is judged by the type of its target.
  ASSERT_EQ(symlink(dir.at("device").c_str(), dir.at("device-link").c_str()), 0);
  // A link whose target "gone" does not exist; it is reported like a missing file.
  ASSERT_EQ(symlink(dir.at("gone").c_str(), dir.at("dangling").c_str()), 0);
  ASSERT_TRUE(write_text(dir.at("file"), ""));
  struct read_case {
    const char* name;
    uint64_t bound;
    int32_t refusal;
    std::string message;  // "PATH" stands for the path
  };
  // "." is the scratch folder itself. "file/below" asks for a name under a regular file, which
  // fails with the system's reason rather than as FILE_MISSING.
  const read_case cases[] = {
      {"small", 8, FILE_READ_OK, ""},
      {"small", 7, FILE_TOO_LARGE, "file is too large"},
      {"sparse", 16 << 20, FILE_TOO_LARGE, "file is too large"},
      {"fifo", 16 << 20, FILE_NOT_REGULAR, "PATH is not a file (a FIFO)"},
      {"device-link", 16 << 20, FILE_NOT_REGULAR, "PATH is not a file (a character device)"},
      {".", 16 << 20, FILE_NOT_REGULAR, "PATH is not a file (a folder)"},
      {"missing", 16 << 20, FILE_MISSING, "no such file or directory"},
      {"dangling", 16 << 20, FILE_MISSING, "no such file or directory"},
      {"file/below", 16 << 20, FILE_FAILED, "not a directory"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.at(c.name);
    // The starting values 99, -1 and "untouched" show that every outcome sets length and refusal,
    // and that success leaves the message buffer alone.
    uint64_t length = 99;
    int32_t refusal = -1;
    char message[FILE_MESSAGE_MAX] = "untouched";
    uint8_t* data =
        read_file_limited(path.c_str(), c.bound, &length, &refusal, message, sizeof message);
    EXPECT_EQ(refusal, c.refusal);
    if (c.refusal == FILE_READ_OK) {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(length, 8u);
      EXPECT_STREQ(message, "untouched");
    } else {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(length, 0u);
      std::string expected = c.message;
      // rfind with a start position of 0 can only match at the beginning, so "PATH" is replaced
      // only when the message starts with it.
      if (expected.rfind("PATH", 0) == 0) expected.replace(0, 4, path);
      EXPECT_EQ(message, expected);
    }
    // free on a null pointer does nothing, so refused cases need no separate branch here.
    free(data);
  }
}

TEST(OpenForWriting, TruncatesAFileCreatesAMissingOneAndRefusesEverythingElse) {
  scratch_dir dir;
  ASSERT_TRUE(write_text(dir.at("old"), "old content"));
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0644), 0);  // with no reader: open would block
  ASSERT_EQ(mknod(dir.at("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(symlink(dir.at("device").c_str(), dir.at("device-link").c_str()), 0);
  // "old" checks that existing content, "old content", is replaced by "fresh"; "new" checks that a
  // missing file is created.
  for (const char* name : {"old", "new"}) {
    char message[FILE_MESSAGE_MAX] = "";
    FILE* file = file_open_write(dir.at(name).c_str(), message, sizeof message);
    ASSERT_NE(file, nullptr) << name << ": " << message;
    fputs("fresh", file);
    EXPECT_EQ(fclose(file), 0);
    EXPECT_EQ(read_text(dir.at(name)), "fresh");
  }
  // The link's target "elsewhere" does not exist; opening through the link must be refused, not
  // create the target.
  ASSERT_EQ(symlink(dir.at("elsewhere").c_str(), dir.at("dangling").c_str()), 0);
  // Each refusal message is the full path followed directly by the reason.
  const std::pair<const char*, const char*> refused[] = {
      {"fifo", " is not a file (a FIFO)"},
      {"device-link", " is not a file (a character device)"},
      {".", " is not a file (a folder)"},
      {"dangling", " is a link to a missing file"}};
  for (const auto& [name, reason] : refused) {
    const std::string path = dir.at(name);
    char message[FILE_MESSAGE_MAX] = "";
    EXPECT_EQ(file_open_write(path.c_str(), message, sizeof message), nullptr);
    EXPECT_EQ(message, path + reason);
  }
  // The refused dangling link must not have created its target, and the device must still be a
  // character device rather than replaced by a regular file.
  EXPECT_FALSE(exists_at_all(dir.at("elsewhere")));
  struct stat st;
  ASSERT_EQ(stat(dir.at("device").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ListDir, ListsFoldersFirstThenNamesWithoutRegardToCase) {
  scratch_dir dir;
  ASSERT_TRUE(write_text(dir.at("b.zip"), "z"));
  ASSERT_TRUE(write_text(dir.at("B2.zip"), "z"));
  ASSERT_TRUE(write_text(dir.at(".hidden"), "h"));
  ASSERT_EQ(mkdir(dir.at("A").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.at("c").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.at(".config").c_str(), 0755), 0);
  // "linked" points at a folder and "broken" at a missing name; only the first may appear in the
  // listing.
  ASSERT_EQ(symlink(dir.at("c").c_str(), dir.at("linked").c_str()), 0);
  ASSERT_EQ(symlink(dir.at("gone").c_str(), dir.at("broken").c_str()), 0);

  dir_entry* entries = nullptr;
  int count = list_dir(dir.path().c_str(), &entries);
  ASSERT_NE(entries, nullptr);
  // Folders come first: A and c, then linked, which counts as a folder because its target is one.
  // Files follow, and each group is ordered ignoring case, so b.zip comes before B2.zip because
  // '.' sorts before '2'. Names starting with '.' and the broken link are left out.
  EXPECT_EQ(names_of(entries, count),
            (std::vector<std::string>{"A", "c", "linked", "b.zip", "B2.zip"}));
  const int expected_dirs[] = {1, 1, 1, 0, 0};
  // The loop stops at 5 so a shorter listing than expected cannot read past expected_dirs.
  for (int i = 0; i < count && i < 5; i++) EXPECT_EQ(entries[i].is_dir, expected_dirs[i]) << i;
  free(entries);
}

TEST(ListDir, GrowsPastItsFirstArray) {
  scratch_dir dir;
  char name[16];
  // Numbering from 1000 gives names f1000 to f1149, all the same length, so name order matches
  // creation order and entry i can be checked against 1000 + i.
  for (int i = 0; i < 150; i++) {
    snprintf(name, sizeof name, "f%d", 1000 + i);
    ASSERT_TRUE(write_text(dir.at(name), ""));
  }
  dir_entry* entries = nullptr;
  int count = list_dir(dir.path().c_str(), &entries);
  ASSERT_EQ(count, 150);
  for (int i = 0; i < count; i++) {
    snprintf(name, sizeof name, "f%d", 1000 + i);
    EXPECT_STREQ(entries[i].name, name);
  }
  free(entries);
}

TEST(ListDir, AnEmptyFolderGivesAnArrayAndAMissingOneGivesMinusOne) {
  scratch_dir dir;
  dir_entry* entries = nullptr;
  // An empty folder gives 0 entries but still a non-null array, which the caller must free.
  EXPECT_EQ(list_dir(dir.path().c_str(), &entries), 0);
  EXPECT_NE(entries, nullptr);
  free(entries);
  // entries starts as a non-null dummy, never dereferenced, so the test can see a missing folder
  // set it back to null.
  entries = (dir_entry*)1;
  EXPECT_EQ(list_dir(dir.at("missing").c_str(), &entries), -1);
  EXPECT_EQ(entries, nullptr);
}

TEST(ListLocations, StartsWithHomeWhenSetAndOnlyOffersFolders) {
  {
    // A home folder that does not exist is still listed first. Every later entry must be a folder
    // that exists, and each is marked as a folder.
    home_override home("/no/such/home");
    dir_entry* entries = nullptr;
    int count = list_locations(&entries);
    ASSERT_GE(count, 2);
    EXPECT_STREQ(entries[0].name, "/no/such/home");
    EXPECT_STREQ(entries[1].name, "/");
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(entries[i].is_dir, 1);
      if (i > 0) {
        EXPECT_TRUE(path_is_dir(entries[i].name)) << entries[i].name;
      }
    }
    free(entries);
  }
  {
    // With HOME unset, the list starts at the root.
    home_override home(nullptr);
    dir_entry* entries = nullptr;
    ASSERT_GE(list_locations(&entries), 1);
    EXPECT_STREQ(entries[0].name, "/");
    free(entries);
  }
}

TEST(HomeDir, GivesHomeOnlyWhenSetAndNotEmpty) {
  char out[16];
  {
    home_override home("/home/player/long/path");
    EXPECT_EQ(home_dir(out, sizeof out), 1);
    // "/home/player/long/path" is 22 characters, but 16 bytes hold 15 plus the NUL, so 15
    // characters are kept and the call still returns 1.
    EXPECT_STREQ(out, "/home/player/lo");  // cut to fit
  }
  // An unset HOME and an empty HOME are treated alike: the result is 0, out is emptied, and the
  // locations list starts at the root.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    home_override home(unset);
    EXPECT_EQ(home_dir(out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    dir_entry* entries = nullptr;
    ASSERT_GE(list_locations(&entries), 1);
    EXPECT_STREQ(entries[0].name, "/");  // no "" (the root by another name) before it
    free(entries);
  }
}

TEST(Log, WritesTimeStampedLinesToStderrAndTheFile) {
  scratch_dir dir;
  const std::string path = dir.at("frontend.log");
  // The old content is there so that getting exactly two lines afterwards proves opening the log
  // replaced it.
  ASSERT_TRUE(write_text(path, "old content\n"));
  log_file_open(path.c_str());
  testing::internal::CaptureStderr();
  log_printf("profile: %s", "none");
  log_printf("exit: %d frames", 42);
  // Read before anything flushes every stream (taking the captured text does): each line must
  // already be in the file.
  const std::string file = read_text(path);
  // Taking the captured text restores stderr, which is why the file is read before this step.
  const std::string err = testing::internal::GetCapturedStderr();
  log_file_close();

  const std::vector<std::string> lines = lines_of(file);
  ASSERT_EQ(lines.size(), 2u) << file;
  EXPECT_EQ(unstamped(lines[0]), "profile: none\n");
  EXPECT_EQ(unstamped(lines[1]), "exit: 42 frames\n");
  // stderr receives exactly the same text as the file, stamps included.
  EXPECT_EQ(err, file);
}

TEST(Log, AMessageOfSeveralLinesIsOneTimeStampedLine) {
  struct line_case {
    const char* message;
    const char* line;
  };
  // Line breaks inside a message become a single space, and a blank line between parts becomes " /
  // ". Carriage returns and the spaces around breaks are dropped, breaks at the ends are removed,
  // a tab becomes a space, and other control characters become '?'. For example, "dos
  // \r\nlines\r\n\r\n  end" gives "dos lines / end".
  const line_case cases[] = {
      {"ROM not usable: bad.zip\n\nNot the standard 'cobaltin' set. Missing: a.u1\n\nExpected: "
       "cobaltin.zip (standard set, unmodified).",
       "ROM not usable: bad.zip / Not the standard 'cobaltin' set. Missing: a.u1 / Expected: "
       "cobaltin.zip (standard set, unmodified)."},
      {"The state file\n/x/y.fest\ncould not be loaded:\nbad magic",
       "The state file /x/y.fest could not be loaded: bad magic"},
      {"dos \r\nlines\r\n\r\n  end", "dos lines / end"},
      {"\n\nbreaks at the ends go\n", "breaks at the ends go"},
      {"a name with\ta tab and \x1b[2J an escape\x7f", "a name with a tab and ?[2J an escape?"},
  };
  scratch_dir dir;
  const std::string path = dir.at("frontend.log");
  log_file_open(path.c_str());
  testing::internal::CaptureStderr();
  // Passing the text through "%s" keeps its characters from being read as format directives.
  for (const line_case& c : cases) log_printf("%s", c.message);
  const std::string err = testing::internal::GetCapturedStderr();
  log_file_close();
  const std::string file = read_text(path);
  const std::vector<std::string> lines = lines_of(file);
  // Getting one file line per message proves no raw newline from a message reached the file.
  ASSERT_EQ(lines.size(), std::size(cases)) << file;
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(unstamped(lines[i]), std::string(cases[i].line) + "\n");
  }
  EXPECT_EQ(err, file);
}

TEST(Log, AFifoInTheLogsPlaceIsNotOpenedAndTheLineSaysWhy) {
  scratch_dir dir;
  const std::string fifo = dir.at("frontend.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // opening it for writing would wait for a reader
  testing::internal::CaptureStderr();
  // Called while stderr is captured, because the refusal is reported there; the call must return
  // without waiting on the FIFO.
  log_file_open(fifo.c_str());
  log_printf("still told");
  const std::string err = testing::internal::GetCapturedStderr();
  log_file_close();
  const std::vector<std::string> lines = lines_of(err);
  // The first line is the refusal; the second shows messages still reach stderr without a log
  // file.
  ASSERT_EQ(lines.size(), 2u) << err;
  EXPECT_EQ(unstamped(lines[0]),
            "cannot open the log " + fifo + ": " + fifo + " is not a file (a FIFO)\n");
  EXPECT_EQ(unstamped(lines[1]), "still told\n");
}

// Two copies that could not tell of each other (their data folder's lock file unusable): the
// second must not wipe the first's log, nor write into it.
TEST(Log, ALogAnotherProcessHoldsOpenIsNeitherTruncatedNorWritten) {
  scratch_dir dir;
  const std::string path = dir.at("frontend.log");
  // The lambda runs in another process, which opens the log, writes one line and stays alive
  // holding the log until end() is called.
  held_child first([&] {
    log_file_open(path.c_str());
    log_printf("the first copy's line");
    return true;
  });
  ASSERT_TRUE(first.ready());
  // The holder's line is already in the file before this process tries to open the log.
  const std::string before = read_text(path);
  ASSERT_EQ(unstamped(before), "the first copy's line\n");

  testing::internal::CaptureStderr();
  log_file_open(path.c_str());
  log_printf("the second copy's line");
  const std::string err = testing::internal::GetCapturedStderr();
  log_file_close();
  // The file is byte for byte what the holder wrote: not truncated and nothing appended.
  EXPECT_EQ(read_text(path), before);
  const std::vector<std::string> lines = lines_of(err);
  ASSERT_EQ(lines.size(), 2u) << err;
  EXPECT_EQ(unstamped(lines[0]),
            "cannot open the log " + path + ": " + path + " is in use by another process\n");

  // Once the first copy has gone, however it went, the log is the next run's.
  first.end();
  // With the holder gone, opening truncates the file as on any fresh run, so only the new line
  // remains.
  log_file_open(path.c_str());
  log_printf("the next run's line");
  log_file_close();
  EXPECT_EQ(unstamped(read_text(path)), "the next run's line\n");
}

TEST(Log, StillWritesToStderrWithoutAFileAndCutsLongMessages) {
  scratch_dir dir;
  // Opened before capturing begins, so the refusal line for the missing folders is not part of err
  // and the single captured line is the long message.
  log_file_open(dir.at("no/such/folder/frontend.log").c_str());  // cannot open
  testing::internal::CaptureStderr();
  log_printf("%s", std::string(3000, 'm').c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  log_file_close();
  // Only the first 2047 characters of the 3000-character message are kept, followed by a newline,
  // all on one stamped line.
  EXPECT_EQ(unstamped(err), std::string(2047, 'm') + "\n");
}
