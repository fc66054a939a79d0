// make_test_romset OUT.zip [options]: writes the synthetic "cobaltin" ROM set with the test
// cartridge in its program members (a test program of this project, not the game). Options
// make the variants that the ROM check's tests need. The builder itself is
// tests/support/test_romset.cpp.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/rom_set.h"
#include "sh2_program.h"
#include "test_romset.h"

// Its last line leads into the member names, which print_usage prints right after it from the
// set's own table.
static const char usage[] =
    "usage: make_test_romset OUT.zip [--deflate] [--subfolder] [--upper-case]\n"
    "                        [--duplicate NAME] [--wrong-size NAME] [--wrong-crc NAME]\n"
    "                        [--missing NAME]\n"
    "Writes a ROM set of the 24 'cobaltin' members, each of the right size and CRC-32, holding\n"
    "a test program (not the game). The options write the damaged variants the tests use:\n"
    "  --deflate          members compressed instead of stored\n"
    "  --subfolder        every member inside the folder cobaltin/\n"
    "  --upper-case       every name in upper case\n"
    "  --duplicate NAME   a damaged second copy of NAME after all members\n"
    "  --wrong-size NAME  NAME one byte short\n"
    "  --wrong-crc NAME   one byte of NAME changed, its size kept\n"
    "  --missing NAME     NAME left out\n"
    "NAME is one of the set's members:\n";

// The usage, then the members' names from the set's own table, a few to a line.
static void print_usage() {
  std::fputs(usage, stderr);
  for (int i = 0; i < ROM_SET_ENTRIES; i++) {
    // Four names to a line, the last name of the set ending its line too. For 24 members: i=0
    // prints two spaces and the name padded to 20, i=1 and i=2 print one space and a padded name,
    // and i=3 prints one space, the name and a newline, giving six lines.
    const int line_end = i % 4 == 3 || i == ROM_SET_ENTRIES - 1;
    std::fprintf(stderr, line_end ? "%s%s\n" : "%s%-20s", i % 4 == 0 ? "  " : " ",
                 rom_set_table[i].name);
  }
}

int main(int argc, char** argv) {
  // Only the variants that edit members are here. --deflate is parsed on its own, since it changes
  // how the zip is written and not what it holds.
  static const struct {
    const char* option;
    test_romset_variant variant;
    int takes_name;
  } options[] = {
      {"--subfolder", TEST_ROMSET_SUBFOLDER, 0}, {"--upper-case", TEST_ROMSET_UPPER_CASE, 0},
      {"--duplicate", TEST_ROMSET_DUPLICATE, 1}, {"--wrong-size", TEST_ROMSET_WRONG_SIZE, 1},
      {"--wrong-crc", TEST_ROMSET_WRONG_CRC, 1}, {"--missing", TEST_ROMSET_MISSING, 1},
  };
  // A first argument starting with '-' counts as a misplaced option, so an output name starting
  // with '-' cannot be given.
  if (argc < 2 || argv[1][0] == '-') {
    print_usage();
    return 2;
  }
  // The full set is built from the cartridge before any option, so each variant edits complete
  // members. Build failures exit 1, while usage errors exit 2.
  const sh2_program* cartridge = sh2_program_find("cartridge");
  test_rom_members members;
  std::string error;
  if (!cartridge || !test_romset_members(cartridge->data, cartridge->size, &members, &error)) {
    std::fprintf(stderr, "make_test_romset: %s\n", cartridge ? error.c_str() : "no cartridge");
    return 1;
  }
  int deflate = 0;
  // Options apply in the order given, each to the members the previous ones left, and an option
  // may be repeated.
  for (int i = 2; i < argc; i++) {
    if (std::strcmp(argv[i], "--deflate") == 0) {
      deflate = 1;
      continue;
    }
    int known = 0;
    for (const auto& o : options) {
      if (std::strcmp(argv[i], o.option) != 0) continue;
      known = 1;
      const char* name = nullptr;
      if (o.takes_name) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "make_test_romset: %s needs a member name\n", o.option);
          return 2;
        }
        // The next argument is taken as the name even when it looks like an option.
        name = argv[++i];
      }
      // A refused variant stops the run before any file is written.
      if (!test_romset_vary(&members, o.variant, name)) {
        std::fprintf(stderr, "make_test_romset: no member \"%s\"\n", name);
        return 2;
      }
    }
    if (!known) {
      print_usage();
      return 2;
    }
  }
  if (!test_romset_write_zip(argv[1], members, deflate, &error)) {
    std::fprintf(stderr, "make_test_romset: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
