// The SH7604 on-chip registers: the division unit over its whole overflow table (run under
// UBSan too), and the free-running timer's counting on the prescaler's edges, flags, compare
// registers, TEMP, events and the interrupt request it posts to the CPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/onchip.h"
#include "cpu/bus.h"
#include "machine_fixture.h"

namespace {

const uint32_t DVSR = 0xFFFFFF00, DVDNT = 0xFFFFFF04, DVCR = 0xFFFFFF08, DVDNTH = 0xFFFFFF10,
               DVDNTL = 0xFFFFFF14, DVDNTH_COPY = 0xFFFFFF18, DVDNTL_COPY = 0xFFFFFF1C;
const uint32_t TIER = 0xFFFFFE10, FTCSR = 0xFFFFFE11, FRC_H = 0xFFFFFE12, FRC_L = 0xFFFFFE13,
               OCR_H = 0xFFFFFE14, OCR_L = 0xFFFFFE15, TCR = 0xFFFFFE16, TOCR = 0xFFFFFE17,
               IPRB = 0xFFFFFE60, VCRC = 0xFFFFFE66, VCRD = 0xFFFFFE68;

struct onchip_test : ::testing::Test {
  machine_ptr owner = machine_new(0);
  machine* m = owner.get();

  void SetUp() override { reset_timer(); }
  // The timer as reset leaves it (compare registers all ones, TIER 0x01), at cycle 0.
  void reset_timer() {
    m->onchip = {};
    m->onchip.frt_tier = 0x01;
    m->onchip.frt_ocra = m->onchip.frt_ocrb = 0xFFFF;
    m->onchip.frt_next_cycle = ~uint64_t{0};
    m->sh2.cycles = 0;
  }
  void w8(uint32_t a, uint32_t v) { onchip_write(m, a, v, 1); }
  void w16(uint32_t a, uint32_t v) { onchip_write(m, a, v, 2); }
  void w32(uint32_t a, uint32_t v) { onchip_write(m, a, v, 4); }
  uint32_t r32(uint32_t a) { return onchip_read32(m, a); }
  uint32_t frc() { return frt_read8(m, 0x12) << 8 | frt_read8(m, 0x13); }
  // Runs the FRT's event at its cycle, as the frame loop does.
  void reach_event() {
    ASSERT_NE(m->onchip.frt_next_cycle, ~uint64_t{0});
    m->sh2.cycles = m->onchip.frt_next_cycle;
    frt_event_step(m);
  }
};

struct division_case {
  int wide;  // 0: 32/32 through DVDNT; 1: 64/32 through DVDNTH and DVDNTL
  uint32_t divisor, high, low;
  uint32_t quotient, remainder;
  int overflow;
};

const uint32_t SAT = 0x7FFFFFFF;
const division_case division_cases[] = {
    {0, 3, 0, 10, 3, 1, 0},
    {0, 3, 0, static_cast<uint32_t>(-10), static_cast<uint32_t>(-3), static_cast<uint32_t>(-1), 0},
    {0, static_cast<uint32_t>(-2), 0, 7, static_cast<uint32_t>(-3), 1, 0},
    {0, 0, 0, 5, SAT, SAT, 1},
    {0, 0xFFFFFFFF, 0, 0x80000000, SAT, SAT, 1},  // INT_MIN / -1
    {0, 1, 0, 0x80000000, 0x80000000, 0, 0},
    {1, 2, 0, 0xFFFFFFFF, 0x7FFFFFFF, 1, 0},
    {1, 2, 1, 0, SAT, SAT, 1},                             // quotient 2^31 does not fit
    {1, 0xFFFFFFFF, 0x80000000, 0, SAT, SAT, 1},           // -2^63 / -1
    {1, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, SAT, SAT, 1},  // -2^31 / -1 = 2^31
    {1, 1, 0xFFFFFFFF, 0x80000000, 0x80000000, 0, 0},      // -2^31 fits
    {1, 3, 0xFFFFFFFF, static_cast<uint32_t>(-10), static_cast<uint32_t>(-3),
     static_cast<uint32_t>(-1), 0},
    {1, 0, 5, 5, SAT, SAT, 1},
};

TEST_F(onchip_test, TheDividerFollowsItsOverflowTable) {
  for (const division_case& c : division_cases) {
    SCOPED_TRACE(testing::Message() << c.wide << " " << c.high << ":" << c.low << " / "
                                    << static_cast<int32_t>(c.divisor));
    w32(DVCR, 1);  // clear OVF from the case before
    w32(DVSR, c.divisor);
    if (c.wide) {
      w32(DVDNTH, c.high);
      w32(DVDNTL, c.low);
    } else {
      w32(DVDNT, c.low);
    }
    EXPECT_EQ(r32(DVDNT), c.quotient);
    EXPECT_EQ(r32(DVDNTL), c.quotient);
    EXPECT_EQ(r32(DVDNTL_COPY), c.quotient);
    EXPECT_EQ(r32(DVDNTH), c.remainder);
    EXPECT_EQ(r32(DVDNTH_COPY), c.remainder);
    EXPECT_EQ(r32(DVCR), static_cast<uint32_t>(c.overflow));
    EXPECT_EQ(r32(DVSR), c.divisor);
  }
}

TEST_F(onchip_test, DvcrClearsOverflowOnlyByWritingOneAndSetsOvfieForGood) {
  w32(DVSR, 0);
  w32(DVDNT, 5);
  EXPECT_EQ(r32(DVCR), 1u);
  w32(DVCR, 0);
  EXPECT_EQ(r32(DVCR), 1u);
  w32(DVCR, 1);
  EXPECT_EQ(r32(DVCR), 0u);
  w32(DVCR, 2);
  EXPECT_EQ(r32(DVCR), 2u);
  w32(DVCR, 0);
  EXPECT_EQ(r32(DVCR), 2u);
}

TEST_F(onchip_test, OtherRegistersAreStoredBigEndianAndReadBack) {
  w32(0xFFFFFE80, 0x11223344);
  w8(0xFFFFFE81, 0xAB);
  w16(0xFFFFFE82, 0xCDEF);
  EXPECT_EQ(r32(0xFFFFFE80), 0x11ABCDEFu);
  EXPECT_EQ(m->onchip.image[0x80], 0x11);
  w32(0xFFFFFF0C, 0x0000007F);  // VCRDIV: plain storage
  EXPECT_EQ(r32(0xFFFFFF0C), 0x7Fu);
  w16(0xFFFFFE18, 0xBEEF);  // input capture: stored, but its long reads 0
  EXPECT_EQ(m->onchip.image[0x18], 0xBE);
  EXPECT_EQ(r32(0xFFFFFE18), 0u);
}

TEST_F(onchip_test, FrcCountsEveryClockPeriodWhateverReadsComeBetween) {
  w8(TCR, 0);  // CPU clock / 8, counting from this cycle
  m->sh2.cycles += 80;
  EXPECT_EQ(frc(), 10u);
  m->sh2.cycles += 7;
  EXPECT_EQ(frc(), 10u);
  m->sh2.cycles += 1;  // 88 cycles: the 7 before this read were not lost
  EXPECT_EQ(frc(), 11u);
  for (int i = 0; i < 100; i++) {
    m->sh2.cycles += 7;
    (void)frc();
  }
  EXPECT_EQ(frc(), 11u + 700 / 8) << "a read every 7 cycles";

  for (uint32_t tcr : {1u, 2u}) {
    w8(TCR, tcr);
    w16(FRC_H, 0);
    for (int i = 0; i < 128 * 3 / 12; i++) {
      m->sh2.cycles += 12;
      (void)frc();
    }
    EXPECT_EQ(frc(), tcr == 1 ? 12u : 3u);
  }
}

// The prescaler runs from reset and no write restarts it: counts come at the multiples of the
// tap's period, an FRC write sets the value for the next edge to count on, and a TCR write
// that changes the tap counts from the new tap's next edge.
TEST_F(onchip_test, CountsComeOnThePrescalersEdgesWhateverIsWrittenWhen) {
  w8(TCR, 0);
  m->sh2.cycles = 5;
  w16(FRC_H, 40);
  m->sh2.cycles = 7;
  EXPECT_EQ(frc(), 40u);
  m->sh2.cycles = 8;
  EXPECT_EQ(frc(), 41u) << "the edge at cycle 8, 3 cycles after the write";
  m->sh2.cycles = 12;
  w8(FTCSR, FRT_CCLRA);
  w16(OCR_H, 1000);
  w8(TIER, FRT_OCFA);
  m->sh2.cycles = 16;
  EXPECT_EQ(frc(), 42u);
  // FRC holds 1000 958 counts on and leaves it at the next.
  EXPECT_EQ(m->onchip.frt_next_cycle, 16u + (1000 - 42 + 1) * 8);
  for (int i = 0; i < 10; i++) {
    m->sh2.cycles += 3;
    w8(TCR, 0);  // the tap it has: nothing changes
  }
  EXPECT_EQ(frc(), 45u);
  EXPECT_EQ(m->onchip.frt_next_cycle, 16u + (1000 - 42 + 1) * 8);
  w8(TCR, 2);  // / 128 from cycle 46: the next count at 128, FRC kept
  m->sh2.cycles = 127;
  EXPECT_EQ(frc(), 45u);
  m->sh2.cycles = 128;
  EXPECT_EQ(frc(), 46u);
  m->sh2.cycles = 130;
  w8(TCR, 0);  // back to / 8: the next count at 136
  m->sh2.cycles = 135;
  EXPECT_EQ(frc(), 46u);
  m->sh2.cycles = 136;
  EXPECT_EQ(frc(), 47u);
}

// A handler or a long write that rewrites TCR with its value leaves the compare where it was.
TEST_F(onchip_test, RewritingTcrWithItsTapLeavesTheCompareOnItsCycle) {
  for (int rewrites : {0, 1}) {
    SCOPED_TRACE(rewrites);
    reset_timer();
    w8(TCR, 2);
    w16(OCR_H, 100);
    w8(FTCSR, FRT_CCLRA);
    w8(TIER, FRT_OCFA);
    for (int i = 1; rewrites && i <= 10; i++) {
      m->sh2.cycles = 1000 * i - 1;
      if (i % 2)
        w8(TCR, 2);
      else
        w32(OCR_H, 100 << 16 | 2 << 8);  // OCRA, TCR and TOCR as they are
    }
    EXPECT_EQ(m->onchip.frt_next_cycle, 101u * 128);
    reach_event();
    EXPECT_EQ(m->onchip.frt_ftcsr & FRT_OCFA, FRT_OCFA);
  }
}

// FRC, OCRA and OCRB sit behind an 8-bit bus: a high byte written waits in TEMP until its low
// byte writes the whole register, and reading FRC's high byte latches its low byte in TEMP for
// the low byte's read, so a read high byte first is whole even across a count. Word and long
// accesses go high byte first.
TEST_F(onchip_test, TempCarriesTheHighByteOfAWriteAndTheLowByteOfAnFrcRead) {
  bus_bind_machine(m);
  w8(TCR, 0);
  w16(FRC_H, 0x00FF);
  w8(FRC_H, 0x12);
  EXPECT_EQ(bus_read16(FRC_H), 0x00FFu) << "FRC waits for its low byte";
  w8(FRC_H, 0x12);
  w8(FRC_L, 0x34);
  EXPECT_EQ(bus_read16(FRC_H), 0x1234u);
  for (uint32_t ocrs : {0u, 1u}) {
    w8(TOCR, ocrs ? uint32_t{FRT_OCRS} : 0);
    w8(OCR_H, 0xAB);
    EXPECT_EQ(frt_read8(m, 0x14), 0xFF) << ocrs;
    w8(OCR_L, 0xCD + ocrs);
    EXPECT_EQ(ocrs ? m->onchip.frt_ocrb : m->onchip.frt_ocra, 0xABCD + ocrs);
  }

  m->sh2.cycles = 7;
  w16(FRC_H, 0x00FF);
  const uint32_t high = frt_read8(m, 0x12);
  m->sh2.cycles = 16;  // FRC counts on to 0x0101 between the two reads
  EXPECT_EQ(high << 8 | frt_read8(m, 0x13), 0x00FFu);
  for (int size : {2, 4}) {
    w8(FRC_H, 0x77);  // a stale TEMP that a low byte read first would return
    EXPECT_EQ(size == 2 ? bus_read16(FRC_H) : bus_read32(TIER) & 0xFFFF, 0x0101u) << size;
  }
}

TEST_F(onchip_test, TheExternalClockNeverCountsAndSchedulesNothing) {
  w8(TCR, 3);
  w8(TIER, FRT_OVF);
  w16(OCR_H, 100);
  w16(FRC_H, 0x1234);
  EXPECT_EQ(m->onchip.frt_next_cycle, ~uint64_t{0});
  m->sh2.cycles += 100000;
  EXPECT_EQ(frc(), 0x1234u);
}

TEST_F(onchip_test, FtcsrFlagsAreClearedByZerosAndNeverSetByOnes) {
  m->onchip.frt_ftcsr = FRT_OCFA | FRT_OVF;
  w8(FTCSR, 0xFF);
  EXPECT_EQ(frt_read8(m, 0x11), 0x7B);  // both kept, CCLRA and bits 6-4 set
  w8(FTCSR, 0);
  EXPECT_EQ(frt_read8(m, 0x11), 0);
  w8(FTCSR, 0x8E);
  EXPECT_EQ(frt_read8(m, 0x11), 0) << "flags cannot be set by the game";
}

TEST_F(onchip_test, OcrsSteersTheCompareAddressAndTocrReadsItsFixedBits) {
  w16(OCR_H, 0x1111);
  w8(TOCR, FRT_OCRS);
  EXPECT_EQ(frt_read8(m, 0x17), 0xF0);
  w16(OCR_H, 0x2222);
  EXPECT_EQ(m->onchip.frt_ocra, 0x1111);
  EXPECT_EQ(m->onchip.frt_ocrb, 0x2222);
  EXPECT_EQ(frt_read8(m, 0x14) << 8 | frt_read8(m, 0x15), 0x2222);
  w8(TOCR, 0xFF);
  EXPECT_EQ(m->onchip.frt_tocr, 0x13);
  w8(TCR, 0xFF);
  EXPECT_EQ(frt_read8(m, 0x16), 0x83);
}

TEST_F(onchip_test, ALongWriteFillsFourRegistersMostSignificantFirst) {
  m->onchip.frt_ftcsr = FRT_OVF | FRT_OCFA | FRT_CCLRA;
  w32(TIER, 0x01020304);
  EXPECT_EQ(m->onchip.frt_tier, 1);
  EXPECT_EQ(m->onchip.frt_ftcsr, FRT_OVF);
  EXPECT_EQ(m->onchip.frt_frc, 0x0304);
  EXPECT_EQ(r32(TIER), 0x01020304u);

  w32(0xFFFFFE14, 0xABCD0011);  // OCRA, TCR, TOCR
  EXPECT_EQ(m->onchip.frt_ocra, 0xABCD);
  EXPECT_EQ(m->onchip.frt_tcr, 0x00);
  EXPECT_EQ(m->onchip.frt_tocr, 0x11);
  for (uint32_t i = 0x10; i < 0x18; i++) EXPECT_EQ(m->onchip.image[i], 0) << "FRT bytes stay out";
}

// OCRA = 100 with CCLRA: a compare every 808 cycles (FRC reads 100 for the last of 101 counts),
// each raising the request until cleared.
TEST_F(onchip_test, APeriodicCompareRaisesLevelAndVectorUntilTheGameClearsOcfa) {
  const uint64_t start = m->sh2.cycles = m->onchip.frt_last_cycle = 1000;
  w16(IPRB, 0x0500);
  w16(VCRC, 0x0042);
  w8(TCR, 0);
  w8(TIER, FRT_OCFA);
  w16(OCR_H, 100);
  w8(FTCSR, FRT_CCLRA);
  EXPECT_EQ(m->onchip.frt_frc, 0);
  EXPECT_EQ(m->onchip.frt_next_cycle, start + 808);
  EXPECT_EQ(m->sh2.onchip_level, 0);

  for (int period = 1; period <= 3; period++) {
    SCOPED_TRACE(period);
    reach_event();
    EXPECT_EQ(m->sh2.cycles, start + 808u * period);
    EXPECT_EQ(m->onchip.frt_ftcsr & FRT_OCFA, FRT_OCFA);
    EXPECT_EQ(frc(), 0u);
    EXPECT_EQ(m->sh2.onchip_level, 5);
    EXPECT_EQ(m->sh2.onchip_vector, 0x42u);
    EXPECT_EQ(m->sh2.check_irq, 1);
    EXPECT_EQ(m->onchip.frt_next_cycle, ~uint64_t{0}) << "OCFA set: nothing to wait for";
    m->sh2.check_irq = 0;
    w8(FTCSR, FRT_CCLRA);  // the handler clears OCFA
    EXPECT_EQ(m->sh2.onchip_level, 0);
    EXPECT_EQ(m->sh2.onchip_vector, 0xFFFFFFFFu);
    EXPECT_EQ(m->sh2.check_irq, 1);
  }
}

// The next event is the count that takes the counter off a compare value, or off 0xFFFF by
// counting on; under CCLRA the count off OCRA clears FRC to 0.
TEST_F(onchip_test, TheNextEventIsTheFirstCountThatLeavesAValue) {
  const uint8_t OCFA = FRT_OCFA, OCFB = FRT_OCFB, OVF = FRT_OVF;
  const struct {
    const char* label;
    uint32_t ocra, ocrb, cclra, frc;
    uint64_t counts;    // to the event
    uint8_t flags;      // raised there
    uint32_t frc_then;  // FRC read at the event
  } cases[] = {
      {"OCRA 100 with CCLRA", 100, 0xFFFF, 1, 0, 101, OCFA, 0},
      {"OCRB 50 below OCRA under CCLRA", 100, 50, 1, 0, 51, OCFB, 51},
      {"OCRB 200 above OCRA under CCLRA", 100, 200, 1, 0, 101, OCFA, 0},
      {"OCRB 0 under CCLRA, FRC 0", 100, 0, 1, 0, 1, OCFB, 1},
      {"OCRB first when free-running", 100, 50, 0, 0, 51, OCFB, 51},
      {"FRC written equal to OCRA", 100, 0xFFFF, 0, 100, 1, OCFA, 101},
      {"FRC written equal to OCRA under CCLRA", 100, 0xFFFF, 1, 100, 1, OCFA, 0},
      {"FRC above OCRA under CCLRA wraps first", 100, 120, 1, 150, 0x10000 - 150, OVF, 0},
      {"OCRA 0 under CCLRA, FRC 0: the next count", 0, 0x8000, 1, 0, 1, OCFA, 0},
      {"OCRA 0 under CCLRA, FRC 0x9000: the wrap", 0, 0x8000, 1, 0x9000, 0x10000 - 0x9000, OVF, 0},
      {"OCRA 0xFFFF under CCLRA: a clear, no overflow", 0xFFFF, 0x8000, 1, 0x9000, 0x10000 - 0x9000,
       OCFA, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_timer();
    m->sh2.cycles = 3;
    w8(TOCR, FRT_OCRS);
    w16(OCR_H, c.ocrb);
    w8(TOCR, 0);
    w16(OCR_H, c.ocra);
    w8(FTCSR, c.cclra);
    w16(FRC_H, c.frc);
    EXPECT_EQ(m->onchip.frt_next_cycle, c.counts * 8);
    reach_event();
    EXPECT_EQ(m->onchip.frt_ftcsr & 0x8E, c.flags);
    EXPECT_EQ(frc(), c.frc_then);
  }
}

// A CCLRA period is OCRA + 1 counts and FRC reads OCRA for the last of them; OCRA 0 holds FRC
// at 0 and matches at every count. A program reading FRC and FTCSR at every cycle for 80,000
// cycles at / 8, clearing OCFA whenever it finds it:
TEST_F(onchip_test, UnderCounterClearFrcReadsUpToOcraAndAPeriodIsOcraPlusOneCounts) {
  const struct {
    uint32_t ocra, matches, largest;
  } cases[] = {{99, 100, 99}, {7, 1250, 7}, {0, 10000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ocra);
    reset_timer();
    w8(TCR, 0);
    w16(OCR_H, c.ocra);
    w8(FTCSR, FRT_CCLRA);
    w16(FRC_H, 0);
    uint32_t matches = 0, largest = 0;
    for (uint64_t cycle = 1; cycle <= 80000; cycle++) {
      m->sh2.cycles = cycle;
      if (cycle >= m->onchip.frt_next_cycle) frt_event_step(m);
      largest = std::max(largest, frc());
      if (frt_read8(m, 0x11) & FRT_OCFA) {
        matches++;
        w8(FTCSR, FRT_CCLRA);
      }
    }
    EXPECT_EQ(matches, c.matches);
    EXPECT_EQ(largest, c.largest);
  }
}

TEST_F(onchip_test, ALateEventStepRaisesEveryMatchItPassedAndTheCounterRunsOn) {
  w8(TOCR, FRT_OCRS);
  w16(OCR_H, 30);
  w8(TOCR, 0);
  w16(OCR_H, 100);
  w8(FTCSR, FRT_CCLRA);
  EXPECT_EQ(m->onchip.frt_next_cycle, 31u * 8);
  m->sh2.cycles = 2 * 808 + 400 + 3;  // two periods of 101 counts and a half on
  frt_event_step(m);
  EXPECT_EQ(m->onchip.frt_ftcsr, FRT_OCFA | FRT_OCFB | FRT_CCLRA);
  EXPECT_EQ(frc(), 50u);
  EXPECT_EQ(m->onchip.frt_next_cycle, ~uint64_t{0});
  w8(FTCSR, FRT_CCLRA);  // both cleared at FRC 50: OCRA comes first, then OCRB
  EXPECT_EQ(m->onchip.frt_next_cycle, 3u * 808);
  reach_event();
  EXPECT_EQ(m->onchip.frt_ftcsr, FRT_OCFA | FRT_CCLRA);
  EXPECT_EQ(m->onchip.frt_next_cycle, 3u * 808 + 31 * 8);
}

// A handler that clears the flag within the count that matched: the next match is the next
// time round, not at once.
TEST_F(onchip_test, AFlagClearedWithinTheCountOfItsMatchWaitsForTheNextTimeRound) {
  for (uint32_t cclra : {0u, 1u}) {
    SCOPED_TRACE(cclra);
    reset_timer();
    w8(TCR, 2);  // / 128
    w16(OCR_H, 0x100);
    w8(FTCSR, cclra);
    w8(TIER, FRT_OCFA);
    reach_event();
    const uint64_t matched = m->sh2.cycles;
    EXPECT_EQ(matched, 0x101u * 128);
    m->sh2.cycles += 40;
    w8(FTCSR, cclra);  // clears OCFA
    const uint64_t round = cclra ? 0x101 : 0x10000;
    // Without CCLRA the overflow (and OCRB, 0xFFFF from reset) comes first; clear them.
    if (!cclra) {
      EXPECT_EQ(m->onchip.frt_next_cycle, 0x10000u * 128);
      reach_event();
      EXPECT_EQ(m->onchip.frt_ftcsr, FRT_OVF | FRT_OCFB);
      w8(FTCSR, 0);
    }
    EXPECT_EQ(m->onchip.frt_next_cycle, matched + round * 128);
  }
}

TEST_F(onchip_test, TheRequestVectorFollowsTheActiveFlag) {
  m->onchip.image[0x66] = 0x81;  // VCRC: input capture 0x01, compare 0x02
  m->onchip.image[0x67] = 0x02;
  m->onchip.image[0x68] = 0xC3;  // VCRD: overflow 0x43
  m->onchip.frt_ftcsr = FRT_OVF | FRT_OCFB;
  w8(TIER, FRT_OVF);
  EXPECT_EQ(m->sh2.onchip_level, 0) << "no priority yet";
  w16(IPRB, 0x0700);  // writing the priority recomputes the request
  EXPECT_EQ(m->sh2.onchip_level, 7);
  EXPECT_EQ(m->sh2.onchip_vector, 0x43u);
  w8(TIER, FRT_OVF | FRT_OCFB);
  EXPECT_EQ(m->sh2.onchip_vector, 0x02u);
  m->onchip.frt_ftcsr |= FRT_ICF;
  w8(TIER, FRT_ICF | FRT_OVF);
  EXPECT_EQ(m->sh2.onchip_vector, 0x01u);
}

TEST_F(onchip_test, AnOverflowEventSetsOvfWhenTheCounterWraps) {
  w16(IPRB, 0x0300);
  w16(VCRD, 0x4400);
  w8(TIER, FRT_OVF);
  w16(OCR_H, 0x8000);  // OCRA
  w8(TOCR, FRT_OCRS);
  w16(OCR_H, 0x8000);  // OCRB
  m->sh2.cycles = 5;
  w16(FRC_H, 0xFFF0);
  EXPECT_EQ(m->onchip.frt_next_cycle, 16u * 8) << "the 16th edge of / 8 after the write";
  reach_event();
  EXPECT_EQ(frc(), 0u);
  EXPECT_EQ(m->onchip.frt_ftcsr, FRT_OVF);
  EXPECT_EQ(m->sh2.onchip_level, 3);
  EXPECT_EQ(m->sh2.onchip_vector, 0x44u);
}

}  // namespace
