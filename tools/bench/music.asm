; Measurement cartridge "music": plays a tune that never pauses, for listening to gaps in the
; desktop program's sound. The wave channel holds a bass line that changes pitch every 32
; frames without ever stopping; channel 1 plays a melody note every 12 frames over it. The
; screen stays blank; the main loop sleeps in HALT until the V-blank interrupt.

        INCLUDE "../include/registers.inc"

STACK_TOP       EQU WORK_RAM_END
hFrameDone      EQU HIGH_RAM            ; set by the V-blank handler
hMelodyWait     EQU HIGH_RAM + 1        ; frames until the next melody note
hMelodyNote     EQU HIGH_RAM + 2        ; 0..15, index of that note in Melody
hBassWait       EQU HIGH_RAM + 3        ; frames until the next bass note
hBassNote       EQU HIGH_RAM + 4        ; 0..7, index of that note in Bass

MELODY_FRAMES   EQU 12
MELODY_NOTES    EQU 16
MELODY_DUTY     EQU $80                 ; NR11: 50 % duty
MELODY_ENVELOPE EQU $B2                 ; NR12: volume 11, one step down every 2/64 s
BASS_FRAMES     EQU 32
BASS_NOTES      EQU 8
BASS_LEVEL      EQU $40                 ; NR32: half volume

        ORG $0040
        jp VBlank
        ORG $0048
        reti
        ORG $0050
        reti
        ORG $0058
        reti
        ORG $0060
        reti

        ORG $0100
        nop
        jp Main
        INCLUDE "../include/logo.inc"
        DB "LUMO MUSIC"
        DS 16 - 10
        DB "00", $00
        DB $00                  ; ROM only
        DB $00                  ; 32 KB
        DB $00                  ; no RAM
        DB $01, $00, $00
        DB $00                  ; header checksum (filled in by gbasm)
        DW $0000                ; global checksum (filled in by gbasm)

Main:
        di
        ld sp, STACK_TOP
        ld a, NR52_ON
        ldh (NR52), a
        ld a, $77
        ldh (NR50), a
        ld a, $FF
        ldh (NR51), a
        xor a                   ; the wave channel's DAC off while its samples are written
        ldh (NR30), a
        ld hl, Triangle
        ld de, WAVE_RAM
        ld bc, 16
        call CopyBytes
        ld a, $80
        ldh (NR30), a
        ld a, BASS_LEVEL
        ldh (NR32), a
        xor a
        ldh (hFrameDone), a
        ldh (hMelodyNote), a
        ldh (hBassNote), a
        ld a, 1
        ldh (hMelodyWait), a
        ldh (hBassWait), a
        call NextBass
        ld a, (Bass + 1)        ; the bass starts once and then only changes its period
        or NRX4_TRIGGER
        ldh (NR34), a
        ld a, %11100100
        ldh (BGP), a
        ld a, LCDC_ON | LCDC_BG_ON
        ldh (LCDC), a
        xor a
        ldh (IF), a
        ld a, INT_VBLANK
        ldh (IE), a
        ei

MainLoop:
        halt
        ldh a, (hFrameDone)
        and a
        jr z, MainLoop
        xor a
        ldh (hFrameDone), a
        ld hl, hMelodyWait
        dec (hl)
        call z, NextMelody
        ld hl, hBassWait
        dec (hl)
        call z, NextBass
        jr MainLoop

; Triggers channel 1 with the next melody note.
NextMelody:
        ld a, MELODY_FRAMES
        ldh (hMelodyWait), a
        ldh a, (hMelodyNote)
        ld c, a
        inc a
        and MELODY_NOTES - 1
        ldh (hMelodyNote), a
        ld hl, Melody
        call TableWord
        ld a, MELODY_DUTY
        ldh (NR11), a
        ld a, MELODY_ENVELOPE
        ldh (NR12), a
        ld a, e
        ldh (NR13), a
        ld a, d
        or NRX4_TRIGGER
        ldh (NR14), a
        ret

; Moves the wave channel to the next bass note without a trigger.
NextBass:
        ld a, BASS_FRAMES
        ldh (hBassWait), a
        ldh a, (hBassNote)
        ld c, a
        inc a
        and BASS_NOTES - 1
        ldh (hBassNote), a
        ld hl, Bass
        call TableWord
        ld a, e
        ldh (NR33), a
        ld a, d
        ldh (NR34), a
        ret

; DE = the word at HL + 2 * C.
TableWord:
        ld b, 0
        add hl, bc
        add hl, bc
        ld a, (hl+)
        ld e, a
        ld d, (hl)
        ret

VBlank:
        push af
        ld a, 1
        ldh (hFrameDone), a
        pop af
        reti

; Channel 1 periods, 131072 / (2048 - period) Hz: C5 E5 G5 C6 B5 G5 E5 D5, F5 A5 C6 A5 G5 E5 D5 E5.
Melody:
        DW 1798, 1849, 1881, 1923, 1915, 1881, 1849, 1825
        DW 1860, 1899, 1923, 1899, 1881, 1849, 1825, 1849
; Wave channel periods, 65536 / (2048 - period) Hz: C3 C3 A2 A2 F2 F2 G2 G2.
Bass:
        DW 1547, 1547, 1452, 1452, 1297, 1297, 1379, 1379
; One cycle of a triangle, 32 samples.
Triangle:
        DB $01, $23, $45, $67, $89, $AB, $CD, $EF, $FE, $DC, $BA, $98, $76, $54, $32, $10

        INCLUDE "../include/memory.inc"
