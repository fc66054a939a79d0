// The SH7604's 16-bit free-running timer: FRC counting on the edges of the CPU clock's prescaler
// (/ 8, / 32, / 128, or an external clock that never ticks on this board), the compare registers
// and their flags, TEMP (the byte latch through which the 8-bit bus reaches FRC, OCRA and OCRB),
// the interrupt request posted to the CPU, and the cycle of the next event. The frame loop ends
// its CPU slices at `frt_next_cycle` and calls frt_event_step there.
//
// The counter is a function of time, never stepped. The prescaler runs from reset and no write
// restarts it: a count comes wherever the cycle count crosses a multiple of the selected tap's
// period. From its origin (`frt_last_cycle`, where it held `frt_frc`) the counter has made one
// count per edge; every register write moves the origin to its own cycle with the value held
// there, so what it changes acts from then on. A compare match is the count that takes FRC off
// the compare value, so FRC reads the value for a whole count; with CCLRA that count clears FRC
// to 0, making a period OCRA + 1 counts. The overflow is the count from 0xFFFF to 0 by counting
// on (not the clear at OCRA 0xFFFF). A raised flag waits for the game; cleared, it comes again
// when the counter next leaves the value, and an event step that comes late raises every match
// it passed.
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

// Prescaler edges after the origin up to and including `cycles` (none on the external clock).
uint64_t counts_at(const onchip_regs* r, uint64_t cycles) {
  if (external_clock(r) || cycles <= r->frt_last_cycle) return 0;
  const uint32_t s = clock_shift(r);
  return (cycles >> s) - (r->frt_last_cycle >> s);
}

// Counts (0 to 0xFFFF) until a counter running up from `from` holds `value`.
uint64_t counts_to(uint16_t from, uint16_t value) {
  return (value - from) & 0xFFFFu;
}

// Counts in one round under CCLRA: 0 up to OCRA inclusive (OCRA 0 holds FRC at 0).
uint64_t clear_period(const onchip_regs* r) {
  return uint64_t{r->frt_ocra} + 1;
}

// The smallest of first, first + period, first + 2 * period, ... that is at least `lo`.
uint64_t next_in_series(uint64_t lo, uint64_t first, uint64_t period) {
  if (first >= lo) return first;
  return first + (lo - first + period - 1) / period * period;
}

// FRC after `n` counts from the origin.
uint16_t frc_after(const onchip_regs* r, uint64_t n) {
  if (clears_at_ocra(r)) {
    const uint64_t at_ocra = counts_to(r->frt_frc, r->frt_ocra);
    if (n > at_ocra) return static_cast<uint16_t>((n - at_ocra - 1) % clear_period(r));
  }
  return static_cast<uint16_t>(r->frt_frc + n);
}

// The first count from `lo` on that takes the counter off `value`, or NEVER. Under CCLRA the
// counter runs from the origin up to OCRA, then round 0 .. OCRA again and again.
uint64_t next_leave(const onchip_regs* r, uint16_t value, uint64_t lo) {
  const uint64_t held = counts_to(r->frt_frc, value);
  if (!clears_at_ocra(r)) return next_in_series(lo, held + 1, 0x10000);
  const uint64_t at_ocra = counts_to(r->frt_frc, r->frt_ocra);
  uint64_t next = held <= at_ocra && held + 1 >= lo ? held + 1 : NEVER;
  if (value <= r->frt_ocra)
    next = std::min(next, next_in_series(lo, at_ocra + 2 + value, clear_period(r)));
  return next;
}

// The first count from `lo` on that sets `flag` (OCFA, OCFB or OVF), or NEVER.
uint64_t next_match(const onchip_regs* r, uint32_t flag, uint64_t lo) {
  switch (flag) {
    case FRT_OCFA:
      return next_leave(r, r->frt_ocra, lo);
    case FRT_OCFB:
      return next_leave(r, r->frt_ocrb, lo);
    default:  // the overflow: 0xFFFF counting on to 0; a clear to 0 is not one
      return clears_at_ocra(r) && r->frt_ocra == 0xFFFF ? NEVER : next_leave(r, 0xFFFF, lo);
  }
}

const uint32_t EVENT_FLAGS[] = {FRT_OCFA, FRT_OCFB, FRT_OVF};

// `frt_next_cycle` := the edge of the first count after `cycles` that sets a flag not yet set.
void frt_schedule(onchip_regs* r, uint64_t cycles) {
  r->frt_next_cycle = NEVER;
  if (external_clock(r)) return;
  const uint64_t lo = counts_at(r, cycles) + 1;
  uint64_t k = NEVER;
  for (uint32_t flag : EVENT_FLAGS)
    if (!(r->frt_ftcsr & flag)) k = std::min(k, next_match(r, flag, lo));
  const uint32_t s = clock_shift(r);
  const uint64_t edge = r->frt_last_cycle >> s;  // the origin's edge; count k comes k edges on
  if (k == NEVER || k > (NEVER >> s) - edge) return;
  r->frt_next_cycle = (edge + k) << s;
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

// Moves the origin to `cycles` with the value the counter holds there. The edges are the
// cycle count's own, so the count runs on as before until a register changes.
void frt_rebase(onchip_regs* r, uint64_t cycles) {
  r->frt_frc = frc_after(r, counts_at(r, cycles));
  r->frt_last_cycle = std::max(r->frt_last_cycle, cycles);
}

// The compare register that 0xFFFFFE14-0xFFFFFE15 reach.
uint16_t* selected_ocr(onchip_regs* r) {
  return r->frt_tocr & FRT_OCRS ? &r->frt_ocrb : &r->frt_ocra;
}

// One register byte other than the high bytes that go to TEMP; a low byte writes the whole
// register from TEMP and itself.
void store_byte(onchip_regs* r, uint32_t offset, uint8_t v, uint8_t temp) {
  switch (offset) {
    case 0x10:
      r->frt_tier = v;
      break;
    // Flags are cleared by writing 0 and never set by writing 1; CCLRA and bits 6-4 are plain.
    case 0x11:
      r->frt_ftcsr = (v & 0x71) | (v & r->frt_ftcsr & 0x8E);
      break;
    case 0x13:
      r->frt_frc = static_cast<uint16_t>(temp << 8 | v);
      break;
    case 0x15:
      *selected_ocr(r) = static_cast<uint16_t>(temp << 8 | v);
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
    case 0x12: {
      // The low byte of the same moment waits in TEMP, so a high-then-low read is whole.
      const uint16_t frc = frc_after(r, counts_at(r, m->sh2.cycles));
      m->frt_temp = static_cast<uint8_t>(frc);
      return frc >> 8;
    }
    case 0x13:
      return m->frt_temp;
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
  // A high byte changes no register until its low byte comes.
  if (offset == 0x12 || offset == 0x14) {
    m->frt_temp = value;
    return;
  }
  onchip_regs* r = &m->onchip;
  const uint64_t cycles = m->sh2.cycles;
  // The matches up to now happened under the registers as they were.
  frt_catch_up(m);
  frt_rebase(r, cycles);
  store_byte(r, offset, value, m->frt_temp);
  frt_schedule(r, cycles);
  frt_update_request(m);
}

void frt_event_step(machine* m) {
  frt_catch_up(m);
}

void frt_adopt_reach_rule(machine* m) {
  onchip_regs* r = &m->onchip;
  const uint64_t cycles = m->sh2.cycles;
  // That rule: whole periods of cycles from the origin, FRC 0 from the count that reaches OCRA.
  uint64_t n = 0;
  if (!external_clock(r) && cycles > r->frt_last_cycle)
    n = (cycles - r->frt_last_cycle) >> clock_shift(r);
  uint16_t frc = static_cast<uint16_t>(r->frt_frc + n);
  if (clears_at_ocra(r)) {
    const uint64_t cleared = ((r->frt_ocra - r->frt_frc - 1) & 0xFFFFu) + 1;
    const uint64_t period = r->frt_ocra ? r->frt_ocra : 0x10000;
    if (n >= cleared) frc = static_cast<uint16_t>((n - cleared) % period);
  }
  r->frt_frc = frc;
  r->frt_last_cycle = cycles;
  frt_schedule(r, cycles);
}
