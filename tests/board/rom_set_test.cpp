// The ROM set check against archives built from the synthetic set: which archives pass, and
// the exact message for every way an archive can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/rom_set.h"
#include "sh2_program.h"
#include "test_romset.h"

namespace {

// Checks the ROM set verifier by writing zip archives built from the synthetic member list, some
// changed by one renamed, dropped, duplicated or damaged member, and comparing the return value
// and the message. The helpers derive each archive from the good member list and write it under a
// temporary path before the verifier reads it. Messages are compared whole, so spacing and name
// order are part of what is checked. Later tests cover paths that are not archives, damaged zip
// directories, the entry-count limit, hints naming another game, and cutting the message to the
// buffer.
const test_rom_members& good_members() {
  return test_romset_program_members("cartridge");
}

// A failed write is reported but the path is still returned, so the case then fails on the
// verifier's answer too.
std::string write_zip(const char* file, const test_rom_members& members) {
  const std::string path = test_romset_temp_path(file);
  std::string error;
  EXPECT_TRUE(test_romset_write_zip(path.c_str(), members, 0, &error)) << error;
  return path;
}

// A false return means the variant could not be applied, and the case would quietly run on the
// good set under a failing label.
test_rom_members varied(test_romset_variant variant, const char* name = nullptr) {
  test_rom_members m = good_members();
  EXPECT_TRUE(test_romset_vary(&m, variant, name));
  return m;
}

// The good set with member `from` stored under the name `to`.
test_rom_members renamed(const char* from, const char* to) {
  // Every member called `from` is renamed; if none is, the set comes back unchanged.
  test_rom_members m = good_members();
  for (test_rom_member& member : m)
    if (member.name == from) member.name = to;
  return m;
}

// One archive and the verifier's expected answer: result 1 is a pass, 0 a failure.
struct verify_case {
  const char* label;
  test_rom_members members;
  int result;
  const char* message;  // expected text; for a pass the buffer must stay as it was
};

}  // namespace

TEST(RomSetVerify, EachArchiveGivesItsResultAndExactMessage) {
  // Swapping index 2 with the last member puts the damaged copy ahead of the good one. Compared
  // with damaged_copy_after, this shows that the first member with a name is the one judged.
  test_rom_members bad_copy_first = varied(TEST_ROMSET_DUPLICATE, "1l.u4");
  std::swap(bad_copy_first[2], bad_copy_first.back());
  // Two faults in one archive show the message's order: missing names first, then wrong size or
  // CRC.
  test_rom_members missing_and_short = varied(TEST_ROMSET_MISSING, "snd0.u52");
  ASSERT_TRUE(test_romset_vary(&missing_and_short, TEST_ROMSET_WRONG_SIZE, "1l.u4"));
  // Every table row gets a wrong CRC, so the expected list below follows the table's order in
  // full.
  test_rom_members everything_wrong = good_members();
  for (int i = 0; i < ROM_SET_ENTRIES; i++)
    ASSERT_TRUE(test_romset_vary(&everything_wrong, TEST_ROMSET_WRONG_CRC, rom_set_table[i].name));

  const verify_case cases[] = {
      {"good", good_members(), 1, nullptr},
      {"subfolder", varied(TEST_ROMSET_SUBFOLDER), 1, nullptr},
      {"upper_case", varied(TEST_ROMSET_UPPER_CASE), 1, nullptr},
      {"damaged_copy_after", varied(TEST_ROMSET_DUPLICATE, "1l.u4"), 1, nullptr},
      {"two_folders_deep", renamed("1l.u4", "sets/cobaltin/1l.u4"), 1, nullptr},
      // The base name must be the whole name, not contain it or be contained in it.
      {"prefixed_name", renamed("1l.u4", "x1l.u4"), 0,
       "Not the standard 'cobaltin' set. Missing: 1l.u4"},
      {"suffixed_name", renamed("1l.u4", "1l.u4.bak"), 0,
       "Not the standard 'cobaltin' set. Missing: 1l.u4"},
      {"shortened_name", renamed("1l.u4", "1l.u"), 0,
       "Not the standard 'cobaltin' set. Missing: 1l.u4"},
      {"name_as_folder", renamed("1l.u4", "1l.u4/data"), 0,
       "Not the standard 'cobaltin' set. Missing: 1l.u4"},
      {"damaged_copy_first", bad_copy_first, 0,
       "Not the standard 'cobaltin' set. Wrong size/CRC: 1l.u4"},
      {"missing_and_short", missing_and_short, 0,
       "Not the standard 'cobaltin' set. Missing: snd0.u52 Wrong size/CRC: 1l.u4"},
      {"wrong_crc", varied(TEST_ROMSET_WRONG_CRC, "eeprom-cobaltin.u44"), 0,
       "Not the standard 'cobaltin' set. Wrong size/CRC: eeprom-cobaltin.u44"},
      {"all_wrong", everything_wrong, 0,
       "Not the standard 'cobaltin' set. Wrong size/CRC: 2prog_h.u21 1prog_l.u22 1l.u4 1h.u12 "
       "2l.u5 2h.u13 3l.u6 3h.u14 4l.u7 4h.u15 5l.u8 5h.u16 6l.u1 6h.u2 7l.u19 7h.u20 8l.u28 "
       "8h.u29 9l.u41 9h.u42 10l.u58 10h.u59 snd0.u52 eeprom-cobaltin.u44"},
  };
  for (const verify_case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own archive file named after its label, so no case reads another's
    // archive.
    const std::string path = write_zip((std::string(c.label) + ".zip").c_str(), c.members);
    // The buffer is filled in advance, so a passing case that writes anything at all fails the
    // comparison.
    char message[512] = "untouched";
    EXPECT_EQ(rom_set_verify(path.c_str(), message, sizeof message), c.result);
    EXPECT_STREQ(message, c.message ? c.message : "untouched");
  }
}

TEST(RomSetVerify, AnArchiveWithNoneOfTheMembersListsAll24InTableOrder) {
  const std::string path = write_zip("none.zip", {{"readme.txt", {'h', 'i'}}});
  char message[512];
  ASSERT_EQ(rom_set_verify(path.c_str(), message, sizeof message), 0);
  std::string expected = "Not the standard 'cobaltin' set. Missing:";
  for (const rom_entry& row : rom_set_table) expected += std::string(" ") + row.name;
  // 229 is the 41-character lead-in plus a space and a name for each of the 24 rows, so the
  // message fits in the 512-byte buffer uncut.
  EXPECT_EQ(std::strlen(message), 229u);
  EXPECT_EQ(message, expected);
}

TEST(RomSetVerify, PathsThatAreNoZipArchiveAreNamedInTheMessageWithTheReason) {
  const std::string text = test_romset_temp_path("notes.zip");
  FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not an archive\n", f);
  std::fclose(f);
  const std::string absent = test_romset_temp_path("absent.zip");
  const std::string folder = test_romset_temp_path("folder.zip");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Opening a FIFO for reading would wait for a writer that never comes: the check must not.
  const std::string fifo = test_romset_temp_path("fifo.zip");
  // This FIFO never gets a writer.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string dangling = test_romset_temp_path("dangling.zip");
  // The link points at the absent path above, so following it finds nothing.
  ASSERT_EQ(symlink(absent.c_str(), dangling.c_str()), 0);
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {text.c_str(), "Not a zip archive."},
      {absent.c_str(), "No such file or directory."},
      {folder.c_str(), "It is a folder."},
      {fifo.c_str(), "It is a FIFO."},
      {dangling.c_str(), "It is a link to a missing file."},
      {"", "No file was named."},
      {nullptr, "No file was named."},
  };
  for (const auto& c : cases) {
    char message[512] = "";
    // A null path is reported with empty quotes, the same way as an empty path.
    EXPECT_EQ(rom_set_verify(c.path, message, sizeof message), 0);
    EXPECT_EQ(message, "Cannot open \"" + std::string(c.path ? c.path : "") +
                           "\" as a zip archive. " + c.reason);
  }
}

TEST(RomSetVerify, ADamagedArchiveSaysSoAndNeverThatItIsMissing) {
  // A small good archive, damaged in its directory the ways a bad copy or a bad disk does.
  const std::string good = test_romset_temp_path("small.zip");
  std::string error;
  ASSERT_TRUE(test_romset_write_zip(good.c_str(), {{"readme.txt", {'h', 'i'}}}, 0, &error))
      << error;
  std::vector<uint8_t> bytes;
  {
    FILE* f = std::fopen(good.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  ASSERT_GE(bytes.size(), 22u);
  // With no comment, the end-of-directory record is the last 22 bytes of the file, and it starts
  // with its signature.
  const size_t end_record = bytes.size() - 22;  // no archive comment
  ASSERT_EQ(std::memcmp(&bytes[end_record], "PK\5\6", 4), 0);
  auto put32 = [](std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) (*b)[at + i] = uint8_t(v >> (8 * i));
  };
  // Bytes 16 to 19 of the end record hold the directory's offset, little-endian as in all zip
  // fields.
  const uint32_t directory = uint32_t(bytes[end_record + 16] | bytes[end_record + 17] << 8 |
                                      bytes[end_record + 18] << 16 | bytes[end_record + 19] << 24);

  std::vector<uint8_t> garbage = bytes;  // the directory overwritten with noise
  // Only the directory is overwritten; the member data before it and the end record after it stay
  // valid.
  for (size_t i = directory; i < end_record; i++) garbage[i] = uint8_t(i * 37 + 11);
  std::vector<uint8_t> beyond = bytes;  // the directory said to start past the end
  put32(&beyond, end_record + 16, uint32_t(bytes.size() + 1000));
  std::vector<uint8_t> miscounted = bytes;  // 200 entries claimed in a directory of one
  // Bytes 8 and 10 are the low bytes of the entry counts for this disk and in total; their high
  // bytes stay 0, so both counts read 200.
  miscounted[end_record + 8] = miscounted[end_record + 10] = 200;
  // A zip64 locator (just before the end record) that places the zip64 directory past 2^63.
  std::vector<uint8_t> far_locator = bytes;
  const uint8_t locator[20] = {'P', 'K', 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 1, 0, 0, 0};
  // Inserting the locator pushes the end record 20 bytes on, while its directory offset stays as
  // it was.
  far_locator.insert(far_locator.begin() + long(end_record), locator, locator + 20);
  // Keeping only the first half drops the end record, so the verifier finds nothing to identify
  // the file as a zip archive.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));

  const struct {
    const char* file;
    const std::vector<uint8_t>& data;
    const char* reason;
  } cases[] = {
      {"garbage.zip", garbage, "Not a zip archive."},
      {"beyond.zip", beyond, "It is damaged (Zip archive inconsistent)."},
      {"miscounted.zip", miscounted, "It is damaged (Zip archive inconsistent)."},
      {"far.zip", far_locator, "It is damaged."},
      {"cut.zip", cut, "Not a zip archive."},
  };
  for (const auto& c : cases) {
    const std::string path = test_romset_temp_path(c.file);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(c.data.data(), 1, c.data.size(), f), c.data.size());
    std::fclose(f);
    // Whatever an earlier call left in errno is none of the archive's business.
    errno = ENOENT;
    char message[512] = "";
    // The expected messages carry no errno text, so the verifier must not add the ENOENT set
    // above.
    EXPECT_EQ(rom_set_verify(path.c_str(), message, sizeof message), 0);
    EXPECT_EQ(message, "Cannot open \"" + path + "\" as a zip archive. " + c.reason) << c.file;
  }
}

TEST(RomSetVerify, AnArchiveOfMoreThan4096EntriesIsRefusedAtOnce) {
  test_rom_members many;
  // The name is built by appending: GCC 12 warns falsely (-Wrestrict) on "f" + std::string.
  for (int i = 0; i < 4097; i++) {
    std::string name = "f";
    name += std::to_string(i);
    many.push_back({name, {1}});
  }
  char message[512] = "";
  // With 4,097 entries the verifier stops at the count and gives the number of entries, not a list
  // of missing names.
  EXPECT_EQ(rom_set_verify(write_zip("many.zip", many).c_str(), message, sizeof message), 0);
  EXPECT_STREQ(message,
               "Not the standard 'cobaltin' set. The archive holds 4097 entries, far more than "
               "the set's 24.");
  many.pop_back();  // 4,096 are still looked through
  EXPECT_EQ(rom_set_verify(write_zip("many.zip", many).c_str(), message, sizeof message), 0);
  // 53 characters cover the lead-in and the first missing name, which shows that the 4,096 entries
  // were looked through.
  EXPECT_EQ(std::strncmp(message, "Not the standard 'cobaltin' set. Missing: 2prog_h.u21", 53), 0)
      << message;
}

TEST(RomSetVerify, AnotherGamesProgramMemberIsNamedOnlyWhenNoSetMemberIsPresent) {
  const other_set_hint hints[] = {{"unrelated.u1", "Nobody's Game"},
                                  {"otherprog.u21", "Invented Fighter"}};
  char message[512];
  // The member's name is in capitals and inside a folder, yet it still matches the lower-case
  // hint.
  const std::string other = write_zip("other.zip", {{"sets/OTHERPROG.U21", {1, 2, 3}}});
  EXPECT_EQ(rom_set_verify_hints(other.c_str(), hints, 2, message, sizeof message), 0);
  EXPECT_STREQ(message,
               "This looks like Invented Fighter, not Cobaltine. Select the standard 'cobaltin' "
               "set.");

  // Without the table the same archive is just an incomplete set.
  EXPECT_EQ(rom_set_verify(other.c_str(), message, sizeof message), 0);
  EXPECT_EQ(std::strncmp(message, "Not the standard 'cobaltin' set. Missing: 2prog_h.u21", 53), 0);

  // One real set member next to the other game's program is enough to turn the hint off.
  test_rom_members mixed = {{"otherprog.u21", {1}}, good_members()[23]};
  const std::string with_member = write_zip("mixed.zip", mixed);
  EXPECT_EQ(rom_set_verify_hints(with_member.c_str(), hints, 2, message, sizeof message), 0);
  EXPECT_EQ(std::strncmp(message, "Not the standard 'cobaltin' set. Missing:", 41), 0);
}

TEST(RomSetVerify, ALongMessageIsCutToTheBufferAndTerminated) {
  const std::string path = write_zip("none_cut.zip", {{"readme.txt", {'h', 'i'}}});
  char message[16];
  std::memset(message, 'x', sizeof message);
  // With a size of 10, nine characters and the terminator are written, and byte 10 keeps its fill.
  EXPECT_EQ(rom_set_verify(path.c_str(), message, 10), 0);
  EXPECT_STREQ(message, "Not the s");
  EXPECT_EQ(message[10], 'x');
  // With no buffer and size 0, the result is still returned and nothing is written.
  EXPECT_EQ(rom_set_verify(path.c_str(), nullptr, 0), 0);
}
