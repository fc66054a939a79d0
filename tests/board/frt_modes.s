! The free-running timer as a game drives it, set up from words that the test stores in work
! RAM before the first frame: TCR, then FRC 0, OCRA, OCRB (unless its word has bit 16 set: then
! OCRB keeps its reset value), FTCSR (CCLRA), TIER, and what the idle loop does. One handler
! serves compare A, compare B and the overflow (VCRC's compare vector and VCRD's overflow vector
! point at it): it counts its entries and each enabled flag it finds set, then clears exactly
! those flags and returns. Vertical blanks are acknowledged and counted.
!
! RAM words: 0 vertical blanks, 1 OCFA seen, 2 OCFB seen, 3 OVF seen, 4 handler entries;
! 16 TCR, 17 OCRA, 18 OCRB, 19 FTCSR, 20 TIER, 21 idle loop (0 waits, 1 reads FRC, 2 writes
! TCR, 3 writes OCRA, TCR and TOCR in one long word, each with the value it holds).

        .equ    FRT_VECTOR, 0x50
        .equ    CONFIG, 64              ! byte offset of word 16

        .include "board_program.inc"

        .macro  COUNT_IF flag, word     ! RAM word `word` + 1 when r2 holds `flag` (r3: RAM)
        mov     r2, r0
        tst     #\flag, r0
        bt      .Lnot\@
        mov.l   @(\word * 4, r3), r0
        add     #1, r0
        mov.l   r0, @(\word * 4, r3)
.Lnot\@:
        .endm

        VECTORS
        .org    FRT_VECTOR * 4
        .long   frt_event

        .org    0x400
start:
        mov.l   ram_base, r8
        mov     r8, r10
        add     #CONFIG, r10
        mov.l   frt_base, r9            ! 0xFFFFFE10
        mov.l   @(0, r10), r0
        mov.b   r0, @(6, r9)            ! TCR
        mov     #0, r0
        mov.w   r0, @(2, r9)            ! FRC
        mov.l   @(4, r10), r0
        mov.w   r0, @(4, r9)            ! OCRA (TOCR.OCRS = 0)
        mov.l   @(8, r10), r0
        mov     r0, r1
        shlr16  r1
        tst     r1, r1
        bf      ocrb_kept
        mov     r0, r1
        mov     #0x10, r0
        mov.b   r0, @(7, r9)            ! TOCR.OCRS: 0xFFFFFE14 reaches OCRB
        mov     r1, r0
        mov.w   r0, @(4, r9)            ! OCRB
        mov     #0, r0
        mov.b   r0, @(7, r9)            ! back to OCRA
ocrb_kept:
        mov.l   @(12, r10), r0
        mov.b   r0, @(1, r9)            ! FTCSR
        mov.l   @(16, r10), r0
        mov.b   r0, @(0, r9)            ! TIER
        mov.l   iprb, r1
        mov     #5, r0
        mov.b   r0, @r1                 ! IPRB bits 11-8: FRT priority 5
        mov.l   vcrc_low, r1
        mov     #FRT_VECTOR, r0
        mov.b   r0, @r1                 ! VCRC bits 6-0: compare vector
        mov.l   vcrd_high, r1
        mov.b   r0, @r1                 ! VCRD bits 14-8: overflow vector
        mov.l   @(20, r10), r2
        mov.l   @(0, r10), r4           ! TCR, for the loops that rewrite it
        mov.l   @(4, r10), r5
        shll16  r5
        shll8   r4
        or      r4, r5                  ! OCRA, TCR, TOCR 0 as one long word
        mov     #0, r0
        ldc     r0, sr
        mov     r2, r0
        cmp/eq  #1, r0
        bt      poll
        cmp/eq  #2, r0
        bt      rewrite_tcr
        cmp/eq  #3, r0
        bt      rewrite_long
idle:
        bra     idle
        nop
poll:                                   ! a read of FRC every 12 cycles
        mov.w   @(2, r9), r0            ! FRC
        .rept   8
        nop
        .endr
        bra     poll
        nop
rewrite_tcr:                            ! TCR written with its own value every 12 cycles
        shlr8   r4
        mov     r4, r0
rewrite_tcr_loop:
        mov.b   r0, @(6, r9)
        .rept   8
        nop
        .endr
        bra     rewrite_tcr_loop
        nop
rewrite_long:                           ! OCRA, TCR and TOCR written as they are
        mov.l   r5, @(4, r9)
        .rept   8
        nop
        .endr
        bra     rewrite_long
        nop

frt_event:
        ENTER
        mov.l   r2, @-r15
        mov.l   r3, @-r15
        mov.l   ram_base, r3
        mov.l   @(16, r3), r0
        add     #1, r0
        mov.l   r0, @(16, r3)           ! entries
        mov.l   frt_base, r1
        mov.b   @(0, r1), r0            ! TIER
        mov     r0, r2
        mov.b   @(1, r1), r0            ! FTCSR
        and     r0, r2                  ! the flags that asked for this interrupt
        COUNT_IF 0x08, 1                ! OCFA
        COUNT_IF 0x04, 2                ! OCFB
        COUNT_IF 0x02, 3                ! OVF
        mov.b   @(1, r1), r0
        and     #0x71, r0
        mov     r0, r3                  ! CCLRA and bits 6-4 as they stand
        not     r2, r0
        and     #0x8E, r0               ! a 1 keeps a flag, a 0 clears it: clear those seen
        or      r3, r0
        mov.b   r0, @(1, r1)
        mov.l   @r15+, r3
        mov.l   @r15+, r2
        LEAVE

        VBLANK_HANDLER

        .balign 4
ram_base:       .long   RAM
ack_address:    .long   VBLANK_ACK
frt_base:       .long   0xFFFFFE10
iprb:           .long   0xFFFFFE60
vcrc_low:       .long   0xFFFFFE67
vcrd_high:      .long   0xFFFFFE68
