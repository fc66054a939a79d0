// The free-running timer as games drive it, on the real board: frt_modes.s sets the timer up
// from words stored in work RAM and counts, in its one handler, the compare and overflow flags
// it finds and clears. Periodic compares with and without a program polling FRC or rewriting
// TCR, the counter's advance per frame under polling, free-running compares and overflows,
// compare B under counter clear, the compare registers' reset values, and a save state taken in
// the middle of a count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/frame_loop.h"
#include "board/machine.h"
#include "board/onchip.h"
#include "board/save_state.h"
#include "board/time_base.h"
#include "sh2_program.h"
#include "test_romset.h"

namespace {

// Work RAM words of frt_modes.s.
enum : uint32_t {
  SEEN_VBLANK = 0,
  SEEN_OCFA = 1,
  SEEN_OCFB = 2,
  SEEN_OVF = 3,
  ENTRIES = 4,
  CONFIG = 16,  // TCR, OCRA, OCRB, FTCSR, TIER, idle loop
};

// The idle loop: waits, reads FRC, or writes TCR, or OCRA, TCR and TOCR, with what they hold.
enum : uint32_t { WAIT = 0, POLL = 1, REWRITE_TCR = 2, REWRITE_LONG = 3 };
const uint32_t KEEP = 0x10000;  // as OCRB: not written, left at its reset value

struct frt_setup {
  uint32_t tcr, ocra, ocrb, ftcsr, tier, loop;
};

loaded_machine load_frt_program(const frt_setup& s) {
  std::string error;
  loaded_machine m =
      test_romset_load(test_romset_program_members("frt_modes"), "frt_modes.zip", &error);
  EXPECT_TRUE(m) << error;
  if (m) {
    const uint32_t words[] = {s.tcr, s.ocra, s.ocrb, s.ftcsr, s.tier, s.loop};
    for (uint32_t i = 0; i < 6; i++) m->work_ram[CONFIG + i] = words[i];
  }
  return m;
}

void run_frames(machine* m, int n) {
  for (int f = 0; f < n; f++) ASSERT_EQ(machine_run_frame(m, nullptr, nullptr), 0);
}

uint32_t frc(machine* m) {
  return frt_read8(m, 0x12) << 8 | frt_read8(m, 0x13);
}

std::vector<uint8_t> save(machine* m) {
  size_t length = 0;
  uint8_t* blob = state_save(m, &length);
  EXPECT_NE(blob, nullptr);
  std::vector<uint8_t> b(blob, blob + length);
  std::free(blob);
  return b;
}

const uint32_t OCIAE = FRT_OCFA, OCIBE = FRT_OCFB, OVIE = FRT_OVF;
const uint32_t DIV8 = 0, DIV32 = 1, DIV128 = 2;

struct frt_case {
  const char* label;
  frt_setup setup;
  int frames;
  uint32_t slack;  // how far each count may lie from the figure (the program's start-up time)
  uint32_t ocfa, ocfb, ovf;
  uint32_t one_entry_each;  // SEEN_* bits: the handler entries are exactly these flags' counts
};

const uint32_t A = 1 << SEEN_OCFA, B = 1 << SEEN_OCFB, O = 1 << SEEN_OVF;

// Figures for 10 frames (4,772,727 cycles). Under CCLRA a period is OCRA + 1 counts, FRC
// reading OCRA for the last: OCRA 1000 comes every 1001 counts, at / 8 595 times (595.99), at
// / 32 148 times, at / 128 37 times, OCRB 500 596 times; OCRA 99 every 800 cycles, 5,965 times;
// OCRA 0 holds FRC at 0 and matches at every count, 37,286 times at / 128 (the one figure that
// the program's start-up time may move). Free running, OCRA 0x100 is left after 0x101 counts
// and then every 65,536: in 40 frames (19,090,900 cycles) 37 times at / 8 and 3 times at / 128;
// the counter wraps 36 times at / 8.
const frt_case frt_cases[] = {
    {"periodic / 8", {DIV8, 1000, 0xFFFF, FRT_CCLRA, OCIAE, WAIT}, 10, 0, 595, 0, 0, A},
    {"periodic / 8, polled", {DIV8, 1000, 0xFFFF, FRT_CCLRA, OCIAE, POLL}, 10, 0, 595, 0, 0, A},
    {"periodic / 32", {DIV32, 1000, 0xFFFF, FRT_CCLRA, OCIAE, WAIT}, 10, 0, 148, 0, 0, A},
    {"periodic / 32, polled", {DIV32, 1000, 0xFFFF, FRT_CCLRA, OCIAE, POLL}, 10, 0, 148, 0, 0, A},
    {"periodic / 128", {DIV128, 1000, 0xFFFF, FRT_CCLRA, OCIAE, WAIT}, 10, 0, 37, 0, 0, A},
    {"periodic / 128, polled", {DIV128, 1000, 0xFFFF, FRT_CCLRA, OCIAE, POLL}, 10, 0, 37, 0, 0, A},
    // The prescaler runs on through writes of TCR that keep its tap, by byte or by long word.
    {"TCR rewritten", {DIV128, 1000, 0xFFFF, FRT_CCLRA, OCIAE, REWRITE_TCR}, 10, 0, 37, 0, 0, A},
    {"long rewritten", {DIV128, 1000, 0xFFFF, FRT_CCLRA, OCIAE, REWRITE_LONG}, 10, 0, 37, 0, 0, A},
    {"OCRA 99 / 8", {DIV8, 99, 0xFFFF, FRT_CCLRA, OCIAE, POLL}, 10, 0, 5965, 0, 0, A},
    {"OCRA 0 / 128", {DIV128, 0, 0xFFFF, FRT_CCLRA, OCIAE, WAIT}, 10, 1, 37286, 0, 0, A},
    // The handler clears OCFA as FRC leaves OCRA: nothing comes before the next wrap.
    {"free-running / 8", {DIV8, 0x100, 0xFFFF, 0, OCIAE, WAIT}, 40, 0, 37, 0, 0, A},
    {"free-running / 128", {DIV128, 0x100, 0xFFFF, 0, OCIAE, POLL}, 40, 0, 3, 0, 0, A},
    {"overflow / 8", {DIV8, 0x100, 0xFFFF, 0, OVIE, POLL}, 40, 0, 0, 0, 36, O},
    // Under counter clear the counter passes OCRB on its way to OCRA in every period...
    {"OCRB below", {DIV8, 1000, 500, FRT_CCLRA, OCIAE | OCIBE, POLL}, 10, 0, 595, 596, 0, A | B},
    // ... and leaves 0 a count after each clear, while the handler of the clear still runs...
    {"OCRB 0", {DIV8, 1000, 0, FRT_CCLRA, OCIAE | OCIBE, WAIT}, 10, 0, 595, 595, 0, A},
    // ... but never a value above OCRA, such as the 0xFFFF that reset leaves.
    {"OCRB above OCRA", {DIV8, 1000, 2000, FRT_CCLRA, OCIAE | OCIBE, WAIT}, 10, 0, 595, 0, 0, A},
    {"OCRB from reset", {DIV8, 1000, KEEP, FRT_CCLRA, OCIAE | OCIBE, WAIT}, 10, 0, 595, 0, 0, A},
};

}  // namespace

TEST(Frt, CompareAndOverflowInterruptsComeOncePerMatchAtTheClocksRate) {
  for (const frt_case& c : frt_cases) {
    SCOPED_TRACE(c.label);
    loaded_machine m = load_frt_program(c.setup);
    ASSERT_TRUE(m);
    for (int f = 0; f < c.frames; f++) {
      run_frames(m.get(), 1);
      // Whatever the timer does, the vertical blank of every frame is handled in the next.
      if (m->work_ram[SEEN_VBLANK] != (uint32_t)f) {
        ADD_FAILURE() << "frame " << f << ": " << m->work_ram[SEEN_VBLANK] << " vertical blanks";
        break;
      }
    }
    const uint32_t want[] = {0, c.ocfa, c.ocfb, c.ovf};
    const char* const names[] = {"", "OCFA", "OCFB", "OVF"};
    uint32_t entries = 0;
    for (uint32_t i = SEEN_OCFA; i <= SEEN_OVF; i++) {
      const uint32_t seen = m->work_ram[i];
      EXPECT_LE(seen, want[i] + c.slack) << names[i];
      EXPECT_GE(seen + c.slack, want[i]) << names[i];
      if (!want[i]) {
        EXPECT_EQ(seen, 0u) << names[i];
      }
      if (c.one_entry_each >> i & 1) entries += seen;
    }
    EXPECT_EQ(m->work_ram[ENTRIES], entries) << "one interrupt per match, none besides";
  }
}

// A game that sets only OCRA and CCLRA after reset finds OCFA alone at each clear: OCRB was
// reset to 0xFFFF, above OCRA, not to 0. TIER, written 0, reads its reserved bit 0 as 1.
TEST(Frt, AfterResetTheCompareRegistersHoldAllOnesAndTierReadsOne) {
  loaded_machine m = load_frt_program({DIV8, 1000, KEEP, FRT_CCLRA, 0, WAIT});
  ASSERT_TRUE(m);
  run_frames(m.get(), 1);
  EXPECT_EQ(frt_read8(m.get(), 0x11), FRT_OCFA | FRT_CCLRA);
  EXPECT_EQ(frt_read8(m.get(), 0x10), 0x01);
  m->onchip.frt_tocr = FRT_OCRS;
  EXPECT_EQ(frt_read8(m.get(), 0x14) << 8 | frt_read8(m.get(), 0x15), 0xFFFF);
}

TEST(Frt, APolledCounterAdvancesByTheClocksWholeCountEveryFrame) {
  for (uint32_t tcr : {DIV8, DIV32}) {
    SCOPED_TRACE(tcr);
    const uint32_t shift = tcr == DIV8 ? 3 : 5;
    loaded_machine m = load_frt_program({tcr, 0x100, 0xFFFF, 0, 0, POLL});
    ASSERT_TRUE(m);
    run_frames(m.get(), 1);
    const uint64_t first_cycles = m->sh2.cycles;
    const uint32_t first = frc(m.get());
    uint64_t cycles = first_cycles, counted = 0;
    uint32_t value = first;
    for (int f = 1; f <= 10; f++) {
      run_frames(m.get(), 1);
      const uint32_t now = frc(m.get());
      const uint64_t elapsed = m->sh2.cycles - cycles;
      const uint32_t delta = (now - value) & 0xFFFF;
      // The counter's phase does not follow the frame's end: the count may be one higher.
      EXPECT_GE(delta, elapsed >> shift) << "frame " << f;
      EXPECT_LE(delta, (elapsed >> shift) + 1) << "frame " << f;
      counted += delta;
      cycles = m->sh2.cycles;
      value = now;
    }
    const uint64_t elapsed = m->sh2.cycles - first_cycles;
    EXPECT_GE(counted, elapsed >> shift);
    EXPECT_LE(counted, (elapsed >> shift) + 1);
  }
}

TEST(Frt, AStateSavedInTheMiddleOfACountResumesOnTheSamePhase) {
  const frt_setup periodic = {DIV128, 1000, 500, FRT_CCLRA, OCIAE | OCIBE, POLL};
  loaded_machine m = load_frt_program(periodic);
  ASSERT_TRUE(m);
  run_frames(m.get(), 3);
  const uint32_t into_count = (uint32_t)m->sh2.cycles & 127;  // the prescaler's phase
  ASSERT_NE(into_count, 0u) << "the save should fall between two counts";
  const std::vector<uint8_t> blob = save(m.get());

  // The uninterrupted run: the counter and the handler's counts at each frame's end.
  auto trace = [](machine* mm) {
    std::vector<uint64_t> t;
    for (int f = 0; f < 6; f++) {
      run_frames(mm, 1);
      t.insert(t.end(), {mm->sh2.cycles, frc(mm), mm->work_ram[SEEN_OCFA], mm->work_ram[SEEN_OCFB],
                         mm->work_ram[ENTRIES]});
    }
    return t;
  };
  const std::vector<uint64_t> straight = trace(m.get());
  const std::vector<uint8_t> end_state = save(m.get());

  // The same board after running the timer another way, then the state loaded over it.
  loaded_machine other = load_frt_program({DIV8, 77, 33, 0, OVIE, WAIT});
  ASSERT_TRUE(other);
  run_frames(other.get(), 2);
  char message[128] = "";
  ASSERT_EQ(state_load(other.get(), blob.data(), blob.size(), message, sizeof message), 1)
      << message;
  EXPECT_EQ(trace(other.get()), straight);
  EXPECT_EQ(save(other.get()), end_state);
}
