// The SH7604's 16-bit free-running timer: FRC counting from the CPU cycle count (clock / 8,
// / 32, / 128 or an external clock that never ticks on this board), the compare registers and
// their flags, the interrupt request posted to the CPU, and the cycle of the next event. The
// frame loop ends its CPU slices at `frt_next_cycle` and calls frt_event_step there.
//
// The counter is a function of time, never stepped: from its origin (`frt_last_cycle`, where
// it held `frt_frc`) it has made one count every 2^shift cycles. Running free it wraps at
// 0x10000; with CCLRA it counts up to OCRA and reads 0 from the moment it reaches it. Reads,
// schedules and events leave the origin alone, so no partial count is ever lost; an FRC or TCR
// write starts a new origin, and a write that changes how the counter runs (OCRA, CCLRA) moves
// it to the last whole count under the old rule. A compare match or an overflow is the count
// at which the counter reaches the value, so a flag cleared while FRC still equals OCRA waits
// for the next time round, and an event step that comes late raises every match it passed.
#include <algorithm>

#include "board/machine.h"
#include "board/onchip.h"

namespace {

const uint64_t NEVER = ~uint64_t{0};  // no such count, no such cycle

bool external_clock(const onchip_regs* r) {
  return (r->frt_tcr & 3) == 3;
}

// Cycles per count as a shift: TCR 0, 1, 2 give / 8, / 32, / 128; the external clock 0.
uint32_t clock_shift(const onchip_regs* r) {
  static const uint8_t shifts[4] = {3, 5, 7, 0};
  return shifts[r->frt_tcr & 3];
}

bool clears_at_ocra(const onchip_regs* r) {
  return r->frt_ftcsr & FRT_CCLRA;
}

// Whole counts from the origin up to `cycles` (none on the external clock).
uint64_t counts_at(const onchip_regs* r, uint64_t cycles) {
  if (external_clock(r) || cycles <= r->frt_last_cycle) return 0;
  return (cycles - r->frt_last_cycle) >> clock_shift(r);
}

// The first count (1 to 0x10000) at which a counter running up from `from` reaches `value`.
uint64_t first_reach(uint16_t from, uint16_t value) {
  return ((value - from - 1) & 0xFFFFu) + 1;
}

// Counts between two clears under CCLRA: 0 to OCRA - 1, then 0 again (OCRA 0: a whole wrap).
uint64_t clear_period(const onchip_regs* r) {
  return r->frt_ocra ? r->frt_ocra : 0x10000;
}

// The smallest of first, first + period, first + 2 * period, ... that is at least `lo`.
uint64_t next_in_series(uint64_t lo, uint64_t first, uint64_t period) {
  if (first >= lo) return first;
  return first + (lo - first + period - 1) / period * period;
}

// FRC after `n` counts from the origin.
uint16_t frc_after(const onchip_regs* r, uint64_t n) {
  if (clears_at_ocra(r)) {
    const uint64_t cleared = first_reach(r->frt_frc, r->frt_ocra);
    if (n >= cleared) return static_cast<uint16_t>((n - cleared) % clear_period(r));
  }
  return static_cast<uint16_t>(r->frt_frc + n);
}

// The first count from `lo` on at which the counter reaches `value` (under CCLRA, OCRA is
// reached at the moment of each clear), or NEVER.
uint64_t next_reach(const onchip_regs* r, uint16_t value, uint64_t lo) {
  const uint64_t direct = first_reach(r->frt_frc, value);
  if (!clears_at_ocra(r)) return next_in_series(lo, direct, 0x10000);
  // Up from the origin to the first clear, then round and round below OCRA.
  const uint64_t cleared = first_reach(r->frt_frc, r->frt_ocra), period = clear_period(r);
  uint64_t next = direct < cleared && direct >= lo ? direct : NEVER;
  if (value == r->frt_ocra)
    next = next_in_series(lo, cleared, period);
  else if (value != 0 && value < period)
    next = std::min(next, next_in_series(lo, cleared + value, period));
  return next;
}

// The first count from `lo` on that sets `flag` (OCFA, OCFB or OVF), or NEVER.
uint64_t next_match(const onchip_regs* r, uint32_t flag, uint64_t lo) {
  switch (flag) {
    case FRT_OCFA:
      return next_reach(r, r->frt_ocra, lo);
    case FRT_OCFB: {
      // OCRB 0 also matches the 0 that each clear leaves.
      const uint64_t b = next_reach(r, r->frt_ocrb, lo);
      return r->frt_ocrb == 0 && clears_at_ocra(r) ? std::min(b, next_reach(r, r->frt_ocra, lo))
                                                   : b;
    }
    default:  // the overflow: 0xFFFF counting on to 0 (a clear to 0 is not one)
      return next_reach(r, 0, lo);
  }
}

const uint32_t EVENT_FLAGS[] = {FRT_OCFA, FRT_OCFB, FRT_OVF};

// `frt_next_cycle` := the first count after `cycles` that sets a flag not yet set.
void frt_schedule(onchip_regs* r, uint64_t cycles) {
  r->frt_next_cycle = NEVER;
  if (external_clock(r)) return;
  const uint64_t lo = counts_at(r, cycles) + 1;
  uint64_t k = NEVER;
  for (uint32_t flag : EVENT_FLAGS)
    if (!(r->frt_ftcsr & flag)) k = std::min(k, next_match(r, flag, lo));
  const uint32_t s = clock_shift(r);
  if (k == NEVER || k > (NEVER - r->frt_last_cycle) >> s) return;
  r->frt_next_cycle = r->frt_last_cycle + (k << s);
  // A match scheduled by a register write inside a CPU slice (the handler clearing OCFA) must
  // end that slice on time.
  sh2_shorten_slice(r->frt_next_cycle);
}

// Raises every match from the scheduled event up to `cycles`, then schedules the next and
// posts the request. Nothing happens before the scheduled event: no flag that is still clear
// has a match earlier.
void frt_catch_up(machine* m) {
  onchip_regs* r = &m->onchip;
  const uint64_t cycles = m->sh2.cycles;
  if (cycles < r->frt_next_cycle) return;
  const uint64_t from = counts_at(r, r->frt_next_cycle), to = counts_at(r, cycles);
  for (uint32_t flag : EVENT_FLAGS)
    if (!(r->frt_ftcsr & flag) && next_match(r, flag, from) <= to) r->frt_ftcsr |= flag;
  frt_schedule(r, cycles);
  frt_update_request(m);
}

// Moves the origin to the last whole count before `cycles`, keeping the counter's phase and
// value; afterwards OCRA and CCLRA may change without rewriting the counter's past.
void frt_rebase(onchip_regs* r, uint64_t cycles) {
  const uint64_t n = counts_at(r, cycles);
  if (n == 0) return;
  r->frt_frc = frc_after(r, n);
  r->frt_last_cycle += n << clock_shift(r);
}

// The compare register that 0xFFFFFE14-0xFFFFFE15 reach.
uint16_t* selected_ocr(onchip_regs* r) {
  return r->frt_tocr & FRT_OCRS ? &r->frt_ocrb : &r->frt_ocra;
}

void store_byte(onchip_regs* r, uint32_t offset, uint8_t v) {
  switch (offset) {
    case 0x10:
      r->frt_tier = v;
      break;
    // Flags are cleared by writing 0 and never set by writing 1; CCLRA and bits 6-4 are plain.
    case 0x11:
      r->frt_ftcsr = (v & 0x71) | (v & r->frt_ftcsr & 0x8E);
      break;
    case 0x12:
      r->frt_frc = static_cast<uint16_t>((r->frt_frc & 0x00FF) | v << 8);
      break;
    case 0x13:
      r->frt_frc = static_cast<uint16_t>((r->frt_frc & 0xFF00) | v);
      break;
    case 0x14:
      *selected_ocr(r) = static_cast<uint16_t>((*selected_ocr(r) & 0x00FF) | v << 8);
      break;
    case 0x15:
      *selected_ocr(r) = static_cast<uint16_t>((*selected_ocr(r) & 0xFF00) | v);
      break;
    case 0x16:
      r->frt_tcr = v & 0x83;
      break;
    case 0x17:
      r->frt_tocr = v & 0x13;
      break;
  }
}

}  // namespace

void frt_update_request(machine* m) {
  const onchip_regs* r = &m->onchip;
  const uint32_t active = r->frt_tier & r->frt_ftcsr;
  const uint32_t priority = r->image[0x60] & 0x0F;  // IPRB bits 11-8
  if ((active & 0x8E) && priority) {
    uint32_t vector;
    if (active & FRT_ICF)
      vector = r->image[0x66];  // VCRC bits 14-8
    else if (active & (FRT_OCFA | FRT_OCFB))
      vector = r->image[0x67];  // VCRC bits 6-0
    else
      vector = r->image[0x68];  // VCRD bits 14-8
    m->sh2.onchip_level = static_cast<int32_t>(priority);
    m->sh2.onchip_vector = vector & 0x7F;
  } else {
    m->sh2.onchip_level = 0;
    m->sh2.onchip_vector = 0xFFFFFFFF;
  }
  m->sh2.check_irq = 1;
}

uint8_t frt_read8(machine* m, uint32_t offset) {
  onchip_regs* r = &m->onchip;
  frt_catch_up(m);
  switch (offset) {
    case 0x10:
      return r->frt_tier | 0x01;  // bit 0 is reserved and reads 1
    case 0x11:
      return r->frt_ftcsr;
    case 0x12:
      return frc_after(r, counts_at(r, m->sh2.cycles)) >> 8;
    case 0x13:
      return frc_after(r, counts_at(r, m->sh2.cycles)) & 0xFF;
    case 0x14:
      return *selected_ocr(r) >> 8;
    case 0x15:
      return *selected_ocr(r) & 0xFF;
    case 0x16:
      return r->frt_tcr & 0x83;
    case 0x17:
      return (r->frt_tocr & 0x13) | 0xE0;
    default:
      return 0;
  }
}

void frt_write8(machine* m, uint32_t offset, uint8_t value) {
  onchip_regs* r = &m->onchip;
  const uint64_t cycles = m->sh2.cycles;
  // The matches up to now happened under the registers as they were.
  frt_catch_up(m);
  if (offset == 0x12 || offset == 0x13 || offset == 0x16) {
    // FRC and TCR writes start the count afresh from this cycle.
    r->frt_frc = frc_after(r, counts_at(r, cycles));
    r->frt_last_cycle = cycles;
  } else {
    frt_rebase(r, cycles);
  }
  store_byte(r, offset, value);
  frt_schedule(r, cycles);
  frt_update_request(m);
}

void frt_event_step(machine* m) {
  frt_catch_up(m);
}
