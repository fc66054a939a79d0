// The "FESTATE1" container: one golden file pinned byte for byte, and every check of the parser
// in its order with its exact message, each reached by damaging a good container.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "fake_game.h"
#include "file_bytes.h"
#include "frontend/frontend_state.h"
#include "frontend/picture.h"
#include "frontend/state_container.h"
#include "frontend_fixture.h"

namespace {

// "ok" or the parser's message.
std::string parse_message(const file_bytes& data, slot_info* slot = nullptr) {
  // The message starts empty and holds at most 199 characters and a NUL.
  char message[200] = "";
  size_t length = 0;
  const uint8_t* blob =
      parse_state_container(data.data(), data.size(), slot, &length, message, sizeof message);
  // A non-null blob is the parser's only sign of success.
  return blob ? "ok" : message;
}

struct ContainerTest : frontend_fixture {
  void SetUp() override {
    frontend_fixture::SetUp();
    fake.loaded = 1;
    fake.frame_count = 321;
    fake.score = 777;
    // The header keeps only the low 32 bits of this counter, so the records read back 5.
    fe.frame_counter = 0x100000005ull;
    // Fetching the picture here lets every test in this fixture build its container from frame
    // 321.
    fetch_frame();
  }
};

TEST_F(ContainerTest, AContainerHoldsTheHeaderTheHalfSizeThumbnailAndTheGamesBlob) {
  file_bytes data = bytes_of_state_container();
  size_t blob_size = 0;
  uint8_t* blob = fake_game_descriptor.save_state(&blob_size);
  ASSERT_NE(blob, nullptr);
  const size_t thumb = 2 * 160 * 112;
  // An 80-byte header, the thumbnail at 2 bytes per pixel, a 4-byte blob length, the blob and a
  // 4-byte CRC at the end give 88 bytes plus the thumbnail and the blob.
  ASSERT_EQ(data.size(), 88 + thumb + blob_size);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "FESTATE1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[12]), "fakegame");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[28]), "1.0-test");
  EXPECT_EQ(bytes_get_u32(data, 60), uint32_t(FAKE_GAME_FINGERPRINT));
  // The header holds, from offset 0: magic, version at 8, game id at 12 (16 bytes), game version
  // at 28, fingerprint at 60, save time at 64, frame counter at 72, thumbnail width and height as
  // u16 at 76 and 78.
  EXPECT_EQ(bytes_get_u32(data, 72), 5u);  // the frame counter's low 32 bits
  EXPECT_EQ(bytes_get_u32(data, 80 + thumb), blob_size);
  EXPECT_EQ(memcmp(&data[84 + thumb], blob, blob_size), 0);
  // The fake's save_state gives a malloc'd copy that the caller frees.
  free(blob);
  // Thumbnail pixel (7, 3) is picture pixel (14, 6) in RGB565.
  uint32_t p = fake_game_pixel(14, 6, 321, 0);
  // Each channel keeps its top bits; for example 0xFF8040 gives red 0xF800, green 0x0400 and blue
  // 0x08, that is 0xFC08.
  uint32_t expected = ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x1F);
  // Rows of 160 pixels, 2 bytes each, from offset 80, read little-endian on the next line.
  size_t at = 80 + 2 * (3 * 160 + 7);
  EXPECT_EQ(uint32_t(data[at] | data[at + 1] << 8), expected);

  slot_info slot = {};
  // A slot record given to the parser gets its figures and a texture of the thumbnail.
  ASSERT_EQ(parse_message(data, &slot), "ok");
  EXPECT_EQ(slot.frame_counter, 5u);
  EXPECT_EQ(slot.thumb_width, 160);
  EXPECT_EQ(slot.thumb_height, 112);
  // The save time is the wall clock when the container is built, so a few seconds of slack are
  // allowed.
  EXPECT_LE(std::abs(slot.save_time - int64_t(time(nullptr))), 5);
  ASSERT_NE(slot.thumbnail, nullptr);
  uint32_t format = 0;
  int w = 0, h = 0;
  SDL_QueryTexture(slot.thumbnail, &format, nullptr, &w, &h);
  EXPECT_EQ(format, uint32_t(SDL_PIXELFORMAT_RGB565));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 112);
  // The texture belongs to the caller once the parse succeeds.
  SDL_DestroyTexture(slot.thumbnail);
}

TEST_F(ContainerTest, ParseGivesTheBlobInsideTheData) {
  file_bytes data = bytes_of_state_container();
  size_t length = 0;
  char message[200] = "";
  const uint8_t* blob =
      parse_state_container(data.data(), data.size(), nullptr, &length, message, sizeof message);
  ASSERT_NE(blob, nullptr) << message;
  // The blob returned is a pointer into the caller's data, not a copy, so it lives only as long as
  // that data.
  EXPECT_EQ(blob, data.data() + 84 + 2 * 160 * 112);
  EXPECT_EQ(length, data.size() - 88 - 2 * 160 * 112);
}

TEST_F(ContainerTest, EveryDamageIsReportedByTheFirstCheckItFails) {
  const file_bytes good = bytes_of_state_container();
  // Offset of the blob's length field, right after the thumbnail.
  const size_t thumb_end = 80 + 2 * 160 * 112;  // the length field
  struct damage {
    const char* name;
    std::function<void(file_bytes*)> apply;
    std::string message;
  };
  const damage table[] = {
      {"empty", [](file_bytes* d) { d->clear(); }, "file is truncated"},
      {"87 bytes", [](file_bytes* d) { d->resize(87); }, "file is truncated"},
      {"bad magic", [](file_bytes* d) { (*d)[7] = '2'; }, "not a save state"},
      // What is no container says so whatever its size; only a container's start is cut short.
      {"a short text file",
       [](file_bytes* d) {
         const char text[] = "notes: level 3 boss\n";
         // The terminating NUL of the literal is left out.
         d->assign(text, text + sizeof text - 1);
       },
       "not a save state"},
      {"the magic's first 7 bytes", [](file_bytes* d) { d->resize(7); }, "file is truncated"},
      {"header byte", [](file_bytes* d) { (*d)[64] ^= 1; }, "file is damaged (checksum mismatch)"},
      {"thumbnail byte", [](file_bytes* d) { (*d)[90] ^= 0x40; },
       "file is damaged (checksum mismatch)"},
      {"blob byte", [](file_bytes* d) { (*d)[d->size() - 10] ^= 0x80; },
       "file is damaged (checksum mismatch)"},
      {"CRC byte", [](file_bytes* d) { d->back() ^= 1; }, "file is damaged (checksum mismatch)"},
      {"appended byte", [](file_bytes* d) { d->push_back(0); },
       "file is damaged (checksum mismatch)"},
      {"cut by half", [](file_bytes* d) { d->resize(d->size() / 2); },
       "file is damaged (checksum mismatch)"},
      {"version 2",
       [](file_bytes* d) {
         bytes_put_u32(d, 8, 2);
         // Resealing lets the change pass the checksum, so the check after it is the one reached.
         bytes_reseal(d);
       },
       "unsupported container version 2"},
      {"version 0",
       [](file_bytes* d) {
         bytes_put_u32(d, 8, 0);
         bytes_reseal(d);
       },
       "unsupported container version 0"},
      {"another game",
       [](file_bytes* d) {
         // The id field is cleared first so no bytes of the old id remain after the shorter new
         // one.
         memset(&(*d)[12], 0, 16);
         memcpy(&(*d)[12], "othergame", 9);
         bytes_reseal(d);
       },
       "state belongs to another game (othergame)"},
      {"game id of 16 characters",
       [](file_bytes* d) {
         // Sixteen characters fill the field with no NUL; the message still shows exactly those
         // 16.
         memcpy(&(*d)[12], "fakegameXXXXXXXX", 16);
         bytes_reseal(d);
       },
       "state belongs to another game (fakegameXXXXXXXX)"},
      {"another fingerprint",
       [](file_bytes* d) {
         bytes_put_u32(d, 60, FAKE_GAME_FINGERPRINT + 1);
         bytes_reseal(d);
       },
       "state was made with a different ROM revision"},
      {"thumbnail width 0",
       [](file_bytes* d) {
         bytes_put_u16(d, 76, 0);
         bytes_reseal(d);
       },
       "file is damaged (thumbnail)"},
      {"thumbnail height 0",
       [](file_bytes* d) {
         bytes_put_u16(d, 78, 0);
         bytes_reseal(d);
       },
       "file is damaged (thumbnail)"},
      {"thumbnail width 1025",
       [](file_bytes* d) {
         bytes_put_u16(d, 76, 1025);
         bytes_reseal(d);
       },
       "file is damaged (thumbnail)"},
      {"thumbnail height 1025",
       [](file_bytes* d) {
         bytes_put_u16(d, 78, 1025);
         bytes_reseal(d);
       },
       "file is damaged (thumbnail)"},
      {"thumbnail beyond the file",
       [](file_bytes* d) {
         // Each side is within the allowed 1 to 1024, but 1024 x 1024 x 2 bytes lie far beyond the
         // end of the file.
         bytes_put_u16(d, 76, 1024);
         bytes_put_u16(d, 78, 1024);
         bytes_reseal(d);
       },
       "file is damaged (thumbnail)"},
      {"length one more",
       [=](file_bytes* d) {
         // The blob length must match exactly the bytes between the length field and the CRC.
         bytes_put_u32(d, thumb_end, bytes_get_u32(*d, thumb_end) + 1);
         bytes_reseal(d);
       },
       "file is damaged (size mismatch)"},
      {"length one less",
       [=](file_bytes* d) {
         bytes_put_u32(d, thumb_end, bytes_get_u32(*d, thumb_end) - 1);
         bytes_reseal(d);
       },
       "file is damaged (size mismatch)"},
      {"length near 2^32",
       [=](file_bytes* d) {
         // A length near 2^32 is still reported as a size mismatch.
         bytes_put_u32(d, thumb_end, 0xFFFFFFFFu);
         bytes_reseal(d);
       },
       "file is damaged (size mismatch)"},
      {"one byte more before the CRC",
       [](file_bytes* d) {
         // Inserting before the CRC keeps the length field as it was while the file grows by one
         // byte.
         d->insert(d->end() - 4, 0);
         bytes_reseal(d);
       },
       "file is damaged (size mismatch)"},
      {"blob the game rejects",
       [=](file_bytes* d) {
         (*d)[thumb_end + 4 + 8] ^= 1;  // the fake's frame count, under its own CRC
         bytes_reseal(d);
       },
       "fake state is damaged"},
  };
  EXPECT_EQ(parse_message(good), "ok");
  for (const damage& c : table) {
    // Each damage is applied to a fresh copy of the good container.
    file_bytes data = good;
    c.apply(&data);
    EXPECT_EQ(parse_message(data), c.message) << c.name;
  }
}

TEST_F(ContainerTest, EightyEightBytesWithAGoodMagicAndCrcReachTheVersionCheck) {
  // 88 zero bytes are the smallest container the parser accepts for reading; the version is
  // checked before the game id, the fingerprint and the thumbnail.
  file_bytes data(88, 0);
  memcpy(data.data(), "FESTATE1", 8);
  bytes_put_u32(&data, 8, 2);
  bytes_reseal(&data);
  EXPECT_EQ(parse_message(data), "unsupported container version 2");
}

TEST_F(ContainerTest, AStateOfAnotherRomSetIsAcceptedOnceThatSetIsLoaded) {
  fake.fingerprint = 0x0BADF00D;
  // The container is built while the fake reports another fingerprint.
  file_bytes data = bytes_of_state_container();
  fake.fingerprint = FAKE_GAME_FINGERPRINT;
  // The fingerprint is compared with the one the game reports when the parse runs, not when the
  // file was built.
  EXPECT_EQ(parse_message(data), "state was made with a different ROM revision");
  fake.fingerprint = 0x0BADF00D;
  EXPECT_EQ(parse_message(data), "ok");
}

TEST_F(ContainerTest, TheSlotRecordGetsItsFiguresBeforeTheSizeCheckButNoTextureUntilTheEnd) {
  file_bytes data = bytes_of_state_container();
  // A blob length of 1 passes every header check and fails only the size check.
  bytes_put_u32(&data, 80 + 2 * 160 * 112, 1);
  bytes_reseal(&data);
  slot_info slot = {};
  EXPECT_EQ(parse_message(data, &slot), "file is damaged (size mismatch)");
  EXPECT_EQ(slot.thumb_width, 160);
  EXPECT_EQ(slot.frame_counter, 5u);
  // No texture is made for a container that fails, so nothing needs to be destroyed after an
  // error.
  EXPECT_EQ(slot.thumbnail, nullptr);
}

TEST_F(ContainerTest, AGameIdLongerThanTheFieldMatchesItsOwnStates) {
  fe.adapter_copy.id = "a-game-id-longer-than-fifteen";
  file_bytes data = bytes_of_state_container();
  // The id is cut to 15 characters plus a NUL in its 16-byte field.
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[12]), "a-game-id-longe");
  // The comparison uses the id cut the same way, so a long id still matches its own states.
  EXPECT_EQ(parse_message(data), "ok");
  fe.adapter_copy.id = "a-game-id";
  EXPECT_EQ(parse_message(data), "state belongs to another game (a-game-id-longe)");
}

TEST_F(ContainerTest, WithoutValidateStateTheGamesLoadStateDecidesLater) {
  fe.adapter_copy.validate_state = nullptr;
  file_bytes data = bytes_of_state_container();
  // This offset, the length field plus 4 plus 8, is the same fake frame-count byte that the game
  // refuses elsewhere.
  data[80 + 2 * 160 * 112 + 4 + 8] ^= 1;
  bytes_reseal(&data);
  // Without validate_state the parser cannot look inside the blob, so the container passes.
  EXPECT_EQ(parse_message(data), "ok");
}

TEST_F(ContainerTest, AGameThatCannotLoadStatesHasNoUsableContainer) {
  file_bytes data = bytes_of_state_container();
  fe.adapter_copy.load_state = nullptr;
  // load_state being absent makes a container unusable whether or not validate_state is present.
  EXPECT_EQ(parse_message(data), "this game cannot load save states");
  fe.adapter_copy.validate_state = nullptr;
  EXPECT_EQ(parse_message(data), "this game cannot load save states");
  char message[64] = "";
  EXPECT_EQ(load_state_blob(data.data(), data.size(), message, sizeof message), 0);
  EXPECT_STREQ(message, "this game cannot load save states");
}

TEST_F(ContainerTest, NothingIsBuiltWhenTheGameGivesNoState) {
  fake.loaded = 0;
  size_t size = 99;
  EXPECT_EQ(build_state_container(&size), nullptr);
  // On failure the size is set to 0 rather than left at 99.
  EXPECT_EQ(size, 0u);
  fe.adapter_copy.save_state = nullptr;
  EXPECT_EQ(build_state_container(&size), nullptr);
}

// --- the golden container: an 8 x 4 game with a 10-byte blob

uint8_t* golden_save_state(size_t* size) {
  // Ten fixed bytes keep the golden file's blob the same on every run.
  static const uint8_t blob[10] = {'C', 'B', 'L', 'T', 'C', 'O', 'R', 'E', 1, 2};
  // The copy is malloc'd because callers of save_state free the result.
  uint8_t* copy = static_cast<uint8_t*>(malloc(sizeof blob));
  memcpy(copy, blob, sizeof blob);
  *size = sizeof blob;
  return copy;
}
uint32_t golden_fingerprint() {
  return 0xCAFEF00D;
}
// Accepts any blob, so the golden file parses as ok.
int golden_load_state(const uint8_t*, size_t, char*, size_t) {
  return 1;
}

game_adapter golden_descriptor() {
  game_adapter game = fake_game_descriptor;
  // Longer than the 16-byte field, so only its first 15 characters go into the header.
  game.id = "golden-game-id-is-long";
  game.version = "2.5-golden";
  game.width = 8;
  game.height = 4;
  // With no frame getters the picture comes from fe.frame as the test writes it.
  game.get_frame_xrgb8888 = nullptr;
  game.get_frame_xrgb1555 = nullptr;
  game.save_state = golden_save_state;
  game.validate_state = nullptr;
  game.load_state = golden_load_state;
  game.rom_fingerprint = golden_fingerprint;
  return game;
}

struct GoldenContainerTest : frontend_fixture {
  const game_adapter* game() override {
    // Static, so the pointer returned stays valid for the whole fixture.
    static const game_adapter golden = golden_descriptor();
    return &golden;
  }
};

TEST_F(GoldenContainerTest, TheContainerOfAFixedGameAndTimeIsPinnedByteForByte) {
  for (uint32_t y = 0; y < 4; y++) {
    for (uint32_t x = 0; x < 8; x++) {
      // A fixed pattern per pixel makes the thumbnail's bytes the same on every run.
      fe.frame[y * 8 + x] = ((x * 37 + y * 11) & 255) << 16 | ((x * 5 + y * 71) & 255) << 8 |
                            ((x * 113 + y * 3) & 255);
    }
  }
  // Only the low 32 bits go into the header at offset 72.
  fe.frame_counter = 0x123456789ull;
  file_bytes data = bytes_of_state_container();
  // 88 bytes plus a 4 x 2 thumbnail at 2 bytes per pixel (16) plus the 10-byte blob give 114.
  ASSERT_EQ(data.size(), 114u);
  int64_t built_at = 0;
  // The save time is 8 bytes at offset 64, read in host byte order.
  memcpy(&built_at, &data[64], 8);
  EXPECT_LE(std::abs(built_at - int64_t(time(nullptr))), 5);
  const file_bytes fixed_time = {0x00, 0xf1, 0x53, 0x65, 0, 0, 0, 0};  // 1,700,000,000
  std::copy(fixed_time.begin(), fixed_time.end(), data.begin() + 64);
  // The time was replaced after the CRC was computed, so the container must be sealed again before
  // it can match.
  bytes_reseal(&data);
  EXPECT_EQ(bytes_hex(data),
            "464553544154453101000000676f6c64656e2d67616d652d69642d00322e352d"
            "676f6c64656e000000000000000000000000000000000000000000000df0feca"
            "00f1536500000000896745230400020000005c48b890f4d86014dd6419ad75f5"
            "0a00000043424c54434f5245010297827101");
  // The pinned bytes still pass every check of the parser.
  EXPECT_EQ(parse_message(data), "ok");
}

}  // namespace
