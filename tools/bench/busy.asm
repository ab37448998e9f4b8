; Benchmark cartridge "busy": never halts. With the LCD on, showing a screen of tiles and
; ten sprites, it loops through arithmetic, loads, stack work, calls and MBC1 bank switches,
; calling a routine in each of the three switchable banks of its 64 KB ROM in turn.

        INCLUDE "../include/registers.inc"

BANKS           EQU 4                   ; 64 KB: bank 0 and the switchable banks 1-3
BUFFER          EQU WORK_RAM            ; 256 bytes that the loop works on
RESULTS         EQU WORK_RAM + $100     ; one sum per bank
COUNTER         EQU WORK_RAM + $110     ; 16-bit loop counter
STACK_TOP       EQU WORK_RAM_END
SPRITES         EQU 10

        ORG $0100
        nop
        jp Main
        INCLUDE "../include/logo.inc"
        DB "LUMO BUSY"
        DS 16 - 9
        DB "00", $00
        DB $01                  ; MBC1
        DB $01                  ; 64 KB ROM
        DB $00                  ; no RAM
        DB $01, $00, $00
        DB $00                  ; header checksum (filled in by gbasm)
        DW $0000                ; global checksum (filled in by gbasm)

Main:
        di
        ld sp, STACK_TOP
        call LcdOff
        ; Tile data: 4 KB of this ROM, so every tile has a different pattern.
        ld hl, $0000
        ld de, VRAM
        ld bc, $1000
        call CopyBytes
        ; Background map: tile numbers 0, 1, 2 ... over the whole map.
        ld hl, TILE_MAP_0
        ld bc, $0400
.map:
        ld a, l
        ld (hl+), a
        dec bc
        ld a, b
        or c
        jr nz, .map
        ; Ten sprites along a diagonal.
        ld hl, OAM
        ld b, SPRITES
        ld a, 24
.sprite:
        ld (hl+), a             ; Y
        ld (hl+), a             ; X
        ld (hl+), a             ; tile
        ld (hl), 0              ; attributes
        inc hl
        add a, 12
        dec b
        jr nz, .sprite
        ld hl, BUFFER
        ld bc, $0112
        xor a
        call FillBytes
        ld a, %11100100
        ldh (BGP), a
        ldh (OBP0), a
        ld a, LCDC_ON | LCDC_TILES_8000 | LCDC_OBJ_ON | LCDC_BG_ON
        ldh (LCDC), a

MainLoop:
        ld b, 1
.bank:
        ld a, b
        ld (MBC1_ROM_BANK), a
        push bc
        call BankedWork         ; at $4000 in every switchable bank
        pop bc
        ld a, b
        add a, RESULTS & $FF
        ld e, a
        ld d, RESULTS >> 8
        ld a, l
        ld (de), a
        inc b
        ld a, b
        cp BANKS
        jr nz, .bank
        call Shuffle
        call Count
        ldh a, (SCX)            ; keep the picture moving
        inc a
        ldh (SCX), a
        jp MainLoop

; Rotates, swaps and mixes the buffer with the bank sums.
Shuffle:
        ld hl, BUFFER
        ld a, (RESULTS + 1)
        ld c, a
        ld b, 0
.loop:
        ld a, (hl)
        swap a
        xor c
        rlca
        add a, b
        ld (hl+), a
        ld c, a
        push hl
        pop de
        inc b
        jr nz, .loop
        ret

; Counts loops in BCD and in binary.
Count:
        ld hl, COUNTER
        ld a, (hl)
        add a, 1
        daa
        ld (hl+), a
        ld a, (hl)
        adc a, 0
        daa
        ld (hl), a
        ld hl, 0
        ld de, $0123
        add hl, de
        add hl, hl
        ld (COUNTER + 2), a
        ld a, h
        cpl
        srl a
        ld (COUNTER + 3), a
        ret

        INCLUDE "../include/memory.inc"

; The same routine in each switchable bank; the labels differ by bank through their
; global label, the code does not.
BankedWork      EQU $4000

        BANK 1
Bank1:
        INCLUDE "banked.inc"
        BANK 2
Bank2:
        INCLUDE "banked.inc"
        BANK 3
Bank3:
        INCLUDE "banked.inc"
