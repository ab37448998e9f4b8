; The start-up program, mapped at $0000-$00FF while the console starts.
;
; It clears video RAM, draws the 48 x 8 logo from the cartridge header at twice its size
; (96 x 16 pixels, 24 tiles), lets it rise from below the screen into the middle, holds it
; there, sets the registers to what cartridges expect after start-up and unmaps itself
; with its last instruction at $00FE, so that the cartridge starts at $0100.
;
; The logo format: 48 bytes, each 4 x 4 pixel block in two bytes, one 4-pixel row per
; nibble (high nibble first, bit 3 of a nibble is the leftmost pixel); the first 24 bytes
; are the upper four rows of the 12 blocks from left to right, the next 24 the lower four.
; Doubled, one block becomes one 8 x 8 tile, so the tiles come out in the order of the bytes.

LCDC            EQU $FF40
SCY             EQU $FF42
LY              EQU $FF44
BGP             EQU $FF47
BOOT_OFF        EQU $FF50       ; any write unmaps this program

LCDC_OFF        EQU $00
LCDC_ON         EQU $91         ; LCD on, background on, tiles at $8000, map at $9800
PALETTE         EQU $FC         ; colour 0 white, colours 1-3 black
VBLANK_LINE     EQU 144

LOGO            EQU $0104       ; 48 bytes in the cartridge header
LOGO_END        EQU LOGO + 48
LOGO_TILES      EQU $8010       ; tiles 1-24; tile 0 stays blank for the rest of the screen
LOGO_COLUMNS    EQU 12
MAP_TOP         EQU $9800 + 8 * 32 + 4      ; map row 8, column 4: centred on the screen
MAP_BOTTOM      EQU MAP_TOP + 32

SCROLL_START    EQU $B0         ; SCY = -80: the logo starts just below the screen
SCROLL_STEP     EQU 4           ; pixels per frame: 20 frames to reach SCY = 0
HOLD_FRAMES     EQU 10

        ORG $0000
Start:
        ld sp, $FFFE
        xor a
        ldh (LCDC), a           ; LCD off while video RAM is written

; Clear video RAM, $8000-$9FFF.
        ld hl, $8000
.clear:
        ld (hl+), a
        bit 5, h                ; H reaches $A0 after the last byte
        jr z, .clear

; Decode the logo into tiles 1-24.
        ld de, LOGO
        ld hl, LOGO_TILES
.logoByte:
        ld a, (de)
        ld b, a
        ld c, a
        call ExpandNibble       ; upper nibble: two tile rows
        call ExpandNibble       ; lower nibble: two more
        inc de
        ld a, e
        cp LOGO_END & $FF
        jr nz, .logoByte

; Tile map: tiles 1-12 on the upper row, 13-24 on the lower row.
        ld a, 1
        ld hl, MAP_TOP
.upperRow:
        ld (hl+), a
        inc a
        cp 1 + LOGO_COLUMNS
        jr nz, .upperRow
        ld l, MAP_BOTTOM & $FF
.lowerRow:
        ld (hl+), a
        inc a
        cp 1 + 2 * LOGO_COLUMNS
        jr nz, .lowerRow

; Show it and let it rise into place.
        ld a, PALETTE
        ldh (BGP), a
        ld a, SCROLL_START
        ldh (SCY), a
        ld a, LCDC_ON
        ldh (LCDC), a
.rise:
        call WaitVBlank
        ldh a, (SCY)
        add a, SCROLL_STEP
        ldh (SCY), a
        jr nz, .rise
        ld b, HOLD_FRAMES
.hold:
        call WaitVBlank
        dec b
        jr nz, .hold

        jr Finish

; Expands the next four bits of B (and of its copy C) to a byte with every bit doubled and
; stores it as two tile rows in both bit planes (colour 3), advancing HL by four. A starts
; as a marker bit that leaves through the carry after the eighth shift.
ExpandNibble:
        ld a, 1
.bit:
        sla b
        rla
        sla c
        rla
        jr nc, .bit
        ld (hl+), a
        ld (hl+), a
        ld (hl+), a
        ld (hl+), a
        ret

; Waits for the start of the next V-blank: first for the end of line 144, should it still
; be running, then for the next line 144.
WaitVBlank:
        ldh a, (LY)
        cp VBLANK_LINE
        jr z, WaitVBlank
.enter:
        ldh a, (LY)
        cp VBLANK_LINE
        jr nz, .enter
        ret

; The registers as cartridges find them.
Finish:
        ld bc, $01B0
        push bc
        pop af                  ; A = $01, F = $B0: Z, H and C set
        ld bc, $0013
        ld de, $00D8
        ld hl, $014D
        DS $FE - @
        ldh (BOOT_OFF), a       ; the last instruction, at $00FE: the cartridge runs from $0100
