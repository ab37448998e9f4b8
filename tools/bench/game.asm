; Benchmark cartridge "game": plays like a busy game that never halts. Forty 8 x 16 sprites
; bounce around a background that scrolls on both axes, with a status bar in the window at the
; bottom and a split of the scroll at line 64 (LY = LYC interrupt). The main loop moves the
; sprites, tests the others against the first four for collisions and keeps a score, reads the
; joypad, steps a random generator and counts into cartridge RAM, then polls
; a flag in high RAM until the V-blank interrupt has copied the sprites to OAM by DMA, set the
; scroll and written a new column of the map. The timer interrupt plays a table of notes from
; a switchable ROM bank.

        INCLUDE "../include/registers.inc"

SPRITES         EQU 40
SHADOW_OAM      EQU WORK_RAM            ; 160 bytes, copied to OAM by DMA
VELOCITY        EQU WORK_RAM + $100     ; dy, dx per sprite
COLUMN          EQU WORK_RAM + $200     ; the 32 tile numbers of the next map column
STACK_TOP       EQU WORK_RAM_END
RAM_ENABLE      EQU $0A                 ; written to MBC1_RAM_ENABLE
FRAMES_SAVED    EQU CART_RAM            ; 16-bit frame count in cartridge RAM

hFrameDone      EQU HIGH_RAM            ; 1 once the V-blank handler has run
hCameraX        EQU HIGH_RAM + 1
hCameraY        EQU HIGH_RAM + 2
hKeys           EQU HIGH_RAM + 3        ; both rows of the joypad, 0 = held
hRandom         EQU HIGH_RAM + 4        ; 16-bit generator state
hNote           EQU HIGH_RAM + 6        ; position in the note table
hMapColumn      EQU HIGH_RAM + 7        ; next map column to rewrite
hScore          EQU HIGH_RAM + 8        ; 16-bit, in decimal digits
hDmaRoutine     EQU HIGH_RAM + $10
PLAYERS         EQU 4                   ; sprites 0-3, which the others collide with

SPLIT_LINE      EQU 64                  ; LYC: the lower part scrolls twice as fast
STATUS_LINE     EQU 128                 ; WY: the status bar
TIMER_RELOAD    EQU $C0                 ; 64 steps at 4096 Hz: about one overflow per frame

        ORG $0040
        jp VBlank
        ORG $0048
        jp LineSplit
        ORG $0050
        jp TimerTick
        ORG $0058
        reti
        ORG $0060
        reti

        ORG $0100
        nop
        jp Main
        INCLUDE "../include/logo.inc"
        DB "LUMO GAME"
        DS 16 - 9
        DB "00", $00
        DB $02                  ; MBC1 with RAM
        DB $01                  ; 64 KB ROM
        DB $02                  ; 8 KB RAM
        DB $01, $00, $00
        DB $00                  ; header checksum (filled in by gbasm)
        DW $0000                ; global checksum (filled in by gbasm)

Main:
        di
        ld sp, STACK_TOP
        call LcdOff
        ld hl, $0000            ; tile data: 4 KB of this ROM, every tile a different pattern
        ld de, VRAM
        ld bc, $1000
        call CopyBytes
        ld hl, TILE_MAP_0       ; the background: tile numbers 0, 1, 2 ...
        ld bc, $0400
.map:
        ld a, l
        ld (hl+), a
        dec bc
        ld a, b
        or c
        jr nz, .map
        ld hl, TILE_MAP_1       ; the status bar: one row of tile $7F
        ld bc, 32
        ld a, $7F
        call FillBytes
        ; Sprites along a diagonal, each with its own speed.
        ld hl, SHADOW_OAM
        ld de, VELOCITY
        ld b, 0
.sprite:
        ld a, b
        add a, a
        add a, 16
        ld (hl+), a             ; Y
        ld (hl+), a             ; X
        ld a, b
        add a, a
        ld (hl+), a             ; tile
        ld a, b
        and $30                 ; palette and flips vary
        ld (hl+), a
        ld a, b
        and 3
        inc a
        ld (de), a              ; dy 1..4
        inc de
        ld a, b
        and 1
        add a, a
        dec a                   ; dx -1 or 1
        ld (de), a
        inc de
        inc b
        ld a, b
        cp SPRITES
        jr nz, .sprite
        ld de, hDmaRoutine
        call CopyDmaRoutine
        ld a, RAM_ENABLE
        ld (MBC1_RAM_ENABLE), a
        xor a
        ld (FRAMES_SAVED), a
        ld (FRAMES_SAVED + 1), a
        ldh (hFrameDone), a
        ldh (hCameraX), a
        ldh (hCameraY), a
        ldh (hNote), a
        ldh (hMapColumn), a
        ldh (hScore), a
        ldh (hScore + 1), a
        ld a, $E1
        ldh (hRandom), a
        ldh (hRandom + 1), a
        ld a, %11100100
        ldh (BGP), a
        ldh (OBP0), a
        ld a, %00011011
        ldh (OBP1), a
        ld a, STATUS_LINE
        ldh (WY), a
        ld a, 7
        ldh (WX), a
        ld a, SPLIT_LINE
        ldh (LYC), a
        ld a, $40               ; STAT: the LY = LYC interrupt
        ldh (STAT), a
        ld a, TIMER_RELOAD
        ldh (TMA), a
        ldh (TIMA), a
        ld a, $04               ; timer on, 4096 Hz
        ldh (TAC), a
        ld a, $80               ; sound on, channel 1 to both sides
        ldh (NR52), a
        ld a, $77
        ldh (NR50), a
        ld a, $11
        ldh (NR51), a
        ld a, LCDC_ON | LCDC_WIN_MAP_1 | LCDC_WIN_ON | LCDC_TILES_8000 | LCDC_OBJ_16 | LCDC_OBJ_ON | LCDC_BG_ON
        ldh (LCDC), a
        xor a
        ldh (IF), a
        ld a, INT_VBLANK | INT_STAT | INT_TIMER
        ldh (IE), a
        ei

MainLoop:
        call MoveSprites
        call Collide
        call ReadJoypad
        call NextRandom
        call NextColumn
        ld hl, FRAMES_SAVED     ; the frame count in cartridge RAM
        inc (hl)
        jr nz, .wait
        inc hl
        inc (hl)
.wait:                          ; no HALT: the loop polls until the frame is done
        ldh a, (hFrameDone)
        and a
        jr z, .wait
        xor a
        ldh (hFrameDone), a
        jr MainLoop

; Each sprite moves by its velocity and bounces off the edges of the screen.
MoveSprites:
        ld hl, SHADOW_OAM
        ld de, VELOCITY
        ld c, SPRITES
.move:
        ld a, (de)              ; dy
        add a, (hl)
        cp 16
        jr c, .bounceY
        cp 144
        jr c, .storeY
.bounceY:
        ld a, (de)
        cpl
        inc a
        ld (de), a
        add a, (hl)
.storeY:
        ld (hl+), a
        inc de
        ld a, (de)              ; dx
        add a, (hl)
        cp 8
        jr c, .bounceX
        cp 160
        jr c, .storeX
.bounceX:
        ld a, (de)
        cpl
        inc a
        ld (de), a
        add a, (hl)
.storeX:
        ld (hl+), a
        inc de
        inc hl                  ; tile
        inc hl                  ; attributes
        dec c
        jr nz, .move
        ret

; Every sprite from the fifth on against each player: an overlap of their 8 x 16 boxes
; switches the sprite's palette and adds one to the score.
Collide:
        ld hl, SHADOW_OAM + 4 * PLAYERS
        ld c, SPRITES - PLAYERS
.sprite:
        ld de, SHADOW_OAM
        ld b, PLAYERS
.player:
        ld a, (de)              ; Y distance below 16 either way
        sub (hl)
        jr nc, .downY
        cpl
        inc a
.downY:
        cp 16
        jr nc, .next
        inc de
        inc hl
        ld a, (de)              ; X distance below 8 either way
        sub (hl)
        dec de
        dec hl
        jr nc, .rightX
        cpl
        inc a
.rightX:
        cp 8
        jr nc, .next
        push hl
        inc hl
        inc hl
        inc hl
        ld a, (hl)
        xor OAM_PALETTE_1
        ld (hl), a
        pop hl
        ldh a, (hScore)
        add a, 1
        daa
        ldh (hScore), a
        ldh a, (hScore + 1)
        adc a, 0
        daa
        ldh (hScore + 1), a
.next:
        inc de
        inc de
        inc de
        inc de
        dec b
        jr nz, .player
        inc hl
        inc hl
        inc hl
        inc hl
        dec c
        jr nz, .sprite
        ret

; Both rows of the joypad into hKeys: directions in the high nibble, buttons in the low.
ReadJoypad:
        ld a, P1_DIRECTIONS
        ldh (P1), a
        ldh a, (P1)
        ldh a, (P1)
        and $0F
        swap a
        ld b, a
        ld a, P1_BUTTONS
        ldh (P1), a
        ldh a, (P1)
        ldh a, (P1)
        ldh a, (P1)
        ldh a, (P1)
        and $0F
        or b
        ldh (hKeys), a
        ld a, P1_NONE
        ldh (P1), a
        ret

; A 16-bit shift register with taps 16, 14, 13 and 11.
NextRandom:
        ldh a, (hRandom)
        ld l, a
        ldh a, (hRandom + 1)
        ld h, a
        ld b, 8
.bit:
        ld a, h
        rrca
        rrca
        xor h
        rrca
        xor h
        rrca
        rrca
        rrca
        xor h
        rra                     ; the new bit into the carry
        rl l
        rl h
        dec b
        jr nz, .bit
        ld a, l
        ldh (hRandom), a
        ld a, h
        ldh (hRandom + 1), a
        ret

; The tile numbers of the next map column, from the random generator and the column number.
NextColumn:
        ld hl, COLUMN
        ldh a, (hRandom)
        ld b, a
        ld c, 32
.tile:
        ld a, b
        add a, c
        and $7F
        ld (hl+), a
        ld a, b
        rlca
        ld b, a
        dec c
        jr nz, .tile
        ret

; The end of a frame: sprites to OAM, the scroll for the upper part, a new map column.
VBlank:
        push af
        push bc
        push de
        push hl
        ld a, SHADOW_OAM >> 8
        call hDmaRoutine
        ldh a, (hCameraX)
        inc a
        ldh (hCameraX), a
        ldh (SCX), a
        ldh a, (hCameraY)
        add a, 2
        ldh (hCameraY), a
        ldh (SCY), a
        ldh a, (hMapColumn)     ; one column of the map, top to bottom
        inc a
        and 31
        ldh (hMapColumn), a
        ld l, a
        ld h, TILE_MAP_0 >> 8
        ld de, COLUMN
        ld b, 32
.column:
        ld a, (de)
        ld (hl), a
        inc de
        ld a, l                 ; down one row of the map
        add a, 32
        ld l, a
        jr nc, .sameRow
        inc h
.sameRow:
        dec b
        jr nz, .column
        ld a, 1
        ldh (hFrameDone), a
        pop hl
        pop de
        pop bc
        pop af
        reti

; Line 64: the lower part of the picture scrolls twice as fast.
LineSplit:
        push af
        ldh a, (hCameraX)
        add a, a
        ldh (SCX), a
        pop af
        reti

; About once a frame: the next note from the table in bank 1.
TimerTick:
        push af
        push hl
        ld a, 1
        ld (MBC1_ROM_BANK), a
        call PlayNote
        pop hl
        pop af
        reti

        INCLUDE "../include/memory.inc"
        INCLUDE "../include/oamdma.inc"

        BANK 1
; Starts channel 1 on the next note of the table.
PlayNote:
        ldh a, (hNote)
        inc a
        and 15
        ldh (hNote), a
        ld l, a
        ld h, 0
        add hl, hl
        ld a, l
        add a, .notes & $FF
        ld l, a
        ld a, h
        adc a, .notes >> 8
        ld h, a
        ld a, $80               ; duty 50 %
        ldh (NR11), a
        ld a, $F3               ; loud, fading
        ldh (NR12), a
        ld a, (hl+)
        ldh (NR13), a
        ld a, (hl)
        or $80                  ; start
        ldh (NR14), a
        ret
.notes:
        DW $0406, $0459, $04AC, $04D0, $0512, $054E, $0584, $059D
        DW $05CB, $05F5, $0607, $062A, $064A, $0666, $0675, $068F
