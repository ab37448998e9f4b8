; The Lumo demo cartridge: a title and some text drawn with its own font, a ball moved with
; the direction keys (faster while B is held), a status bar in the window layer, and two
; counters kept in battery-backed cartridge RAM: how often the cartridge was started, and
; how often A was pressed (Select clears that one). A rising chime plays at the start and a
; blip at each press of A. The main loop sleeps in HALT until the V-blank interrupt, whose
; handler copies the sprites to OAM by DMA.

        INCLUDE "../include/registers.inc"

; ---- Work RAM and high RAM
SHADOW_OAM      EQU WORK_RAM            ; 160 bytes, copied to OAM in every V-blank
STACK_TOP       EQU WORK_RAM_END
hFrameDone      EQU HIGH_RAM            ; set by the V-blank handler
hKeys           EQU HIGH_RAM + 1        ; held keys: Down Up Left Right Start Select B A, bit 7..0
hPressed        EQU HIGH_RAM + 2        ; keys that went down this frame, same bits
hChimeNote      EQU HIGH_RAM + 3        ; index of the chime's next note in ChimeNotes
hChimeWait      EQU HIGH_RAM + 4        ; frames until that note; 0 once the chime has ended
hDmaRoutine     EQU HIGH_RAM + $10      ; the OAM DMA routine runs from here

KEY_A           EQU 0
KEY_B           EQU 1
KEY_SELECT      EQU 2
KEY_START       EQU 3
KEY_RIGHT       EQU 4
KEY_LEFT        EQU 5
KEY_UP          EQU 6
KEY_DOWN        EQU 7

; ---- Battery RAM
SAVE_MAGIC      EQU CART_RAM            ; "LUMO" once the counters are set up
SAVE_STARTS     EQU CART_RAM + 4        ; starts, 4 BCD digits, low byte first
SAVE_PRESSES    EQU CART_RAM + 6        ; presses of A, 4 BCD digits, low byte first
RAM_ENABLE      EQU $0A

; ---- Tiles: 0 blank, 1-11 graphics, 32-90 the font (tile number = character code)
TILE_BALL       EQU 1
TILE_PATTERN    EQU 2
TILE_EDGE       EQU 3
TILE_FRAME      EQU 4                   ; 4-11: corners and sides of a frame, see DrawBox

; ---- Sound
CHIME_FRAMES    EQU 8                   ; frames between two notes of the chime
CHIME_DUTY      EQU $80                 ; NR11: 50 % duty
CHIME_ENVELOPE  EQU $C3                 ; NR12: volume 12, one step down every 3/64 s
BLIP_LENGTH     EQU $80 | (64 - 8)      ; NR21: 50 % duty, 8/256 s long
BLIP_ENVELOPE   EQU $A1                 ; NR22: volume 10, one step down every 1/64 s
BLIP_PERIOD     EQU 1899                ; A5, 880 Hz: 131072 / (2048 - 1899)

; ---- Screen
MAP_WIDTH       EQU 32
SCREEN_ROWS     EQU 18
STATUS_Y        EQU 128                 ; the window: the last two tile rows
STATUS_TEXT     EQU TILE_MAP_1 + MAP_WIDTH      ; window row 1
STARTS_DIGITS   EQU STATUS_TEXT + 8
PRESSES_DIGITS  EQU STATUS_TEXT + 16
LCDC_DEMO       EQU LCDC_ON | LCDC_WIN_MAP_1 | LCDC_WIN_ON | LCDC_TILES_8000 | LCDC_OBJ_ON | LCDC_BG_ON
PALETTE         EQU %11100100           ; colours 0-3 as shades 0-3

; The ball: sprite 0, OAM coordinates (screen + 16 for Y, + 8 for X)
BALL_TOP        EQU 16
BALL_BOTTOM     EQU 16 + STATUS_Y - 8
BALL_LEFT       EQU 8
BALL_RIGHT      EQU 8 + 160 - 8
BALL_START_Y    EQU 16 + 112
BALL_START_X    EQU 8 + 76

; ---- Interrupt vectors
        ORG $0040
        jp VBlank               ; V-blank
        ORG $0048
        reti                    ; LCD status (not enabled)
        ORG $0050
        reti                    ; timer (not enabled)
        ORG $0058
        reti                    ; serial (not enabled)
        ORG $0060
        reti                    ; joypad (not enabled)

; ---- Cartridge header
        ORG $0100
        nop
        jp Main
        INCLUDE "../include/logo.inc"
        DB "LUMO DEMO"          ; title, padded to 16 bytes
        DS 16 - 9
        DB "00"                 ; new licensee code
        DB $00                  ; no extra console features
        DB $03                  ; MBC1 + RAM + battery
        DB $00                  ; 32 KB ROM
        DB $02                  ; 8 KB RAM
        DB $01                  ; destination code
        DB $00                  ; old licensee code
        DB $00                  ; version
        DB $00                  ; header checksum (filled in by gbasm)
        DW $0000                ; global checksum (filled in by gbasm)

; ---- Start
Main:
        di
        ld sp, STACK_TOP
        call LcdOff
        call ClearVideoRam
        call LoadTiles
        call DrawScreen
        call ClearShadowOam
        ld de, hDmaRoutine
        call CopyDmaRoutine
        call CountStart
        call DrawCounters

        ld hl, SHADOW_OAM       ; the ball
        ld a, BALL_START_Y
        ld (hl+), a
        ld a, BALL_START_X
        ld (hl+), a
        ld a, TILE_BALL
        ld (hl+), a
        xor a
        ld (hl), a

        ld a, PALETTE
        ldh (BGP), a
        ldh (OBP0), a
        ldh (OBP1), a
        xor a
        ldh (SCX), a
        ldh (SCY), a
        ldh (hFrameDone), a
        ldh (hKeys), a
        ldh (hPressed), a
        ld a, STATUS_Y
        ldh (WY), a
        ld a, 7
        ldh (WX), a
        ld a, LCDC_DEMO
        ldh (LCDC), a
        call StartSound
        xor a
        ldh (IF), a
        ld a, INT_VBLANK
        ldh (IE), a
        ei

MainLoop:
        halt                    ; sleep until the V-blank interrupt
        ldh a, (hFrameDone)
        and a
        jr z, MainLoop
        xor a
        ldh (hFrameDone), a
        call ReadKeys
        call MoveBall
        ldh a, (hKeys)
        bit KEY_B, a            ; B held: a second step
        call nz, MoveBall
        call UpdatePresses
        call PlaySounds
        jr MainLoop

; ---- Sound: the chime's notes one by one on channel 1, the blip on channel 2

StartSound:
        ld a, NR52_ON
        ldh (NR52), a
        ld a, $77               ; full volume on both sides
        ldh (NR50), a
        ld a, $FF               ; every channel to both sides
        ldh (NR51), a
        xor a
        ldh (hChimeNote), a
        ld a, 1
        ldh (hChimeWait), a
        ret

PlaySounds:
        ldh a, (hPressed)
        bit KEY_A, a
        call nz, Blip
        ldh a, (hChimeWait)
        and a
        ret z                   ; the chime has ended
        dec a
        ldh (hChimeWait), a
        ret nz
        ldh a, (hChimeNote)
        ld c, a
        inc a
        ldh (hChimeNote), a
        ld b, 0
        ld hl, ChimeNotes
        add hl, bc
        add hl, bc
        ld a, (hl+)             ; period, low byte first; 0 ends the chime
        ld e, a
        ld a, (hl)
        ld d, a
        or e
        ret z
        ld a, CHIME_DUTY
        ldh (NR11), a
        ld a, CHIME_ENVELOPE
        ldh (NR12), a
        ld a, e
        ldh (NR13), a
        ld a, d
        or NRX4_TRIGGER
        ldh (NR14), a
        ld a, CHIME_FRAMES
        ldh (hChimeWait), a
        ret

Blip:
        ld a, BLIP_LENGTH
        ldh (NR21), a
        ld a, BLIP_ENVELOPE
        ldh (NR22), a
        ld a, BLIP_PERIOD & $FF
        ldh (NR23), a
        ld a, NRX4_TRIGGER | NRX4_LENGTH_ON | (BLIP_PERIOD >> 8)
        ldh (NR24), a
        ret

; C5, E5, G5, C6: periods for 131072 / (2048 - period) Hz.
ChimeNotes:
        DW 1798, 1849, 1881, 1923, 0

; ---- V-blank: sprites to OAM, then wake the main loop
VBlank:
        push af
        ld a, SHADOW_OAM >> 8
        call hDmaRoutine
        ld a, 1
        ldh (hFrameDone), a
        pop af
        reti

; ---- Screen set-up (with the LCD off)

ClearVideoRam:
        ld hl, VRAM
        ld bc, $2000
        xor a
        jp FillBytes

ClearShadowOam:
        ld hl, SHADOW_OAM
        ld bc, 160
        xor a
        jp FillBytes

; The graphics tiles 1-11, and the font as tiles 32-90 with both bit planes set (colour 3).
LoadTiles:
        ld hl, GraphicsTiles
        ld de, VRAM + TILE_BALL * 16
        ld bc, GraphicsTilesEnd - GraphicsTiles
        call CopyBytes
        ld hl, FontData
        ld de, VRAM + FONT_FIRST * 16
        ld bc, (FONT_LAST - FONT_FIRST + 1) * 8
.font:
        ld a, (hl+)
        ld (de), a
        inc de
        ld (de), a
        inc de
        dec bc
        ld a, b
        or c
        jr nz, .font
        ret

; The background: the pattern everywhere, the framed boxes of ScreenBoxes and the texts of
; ScreenTexts; the window: the edge line and the status text.
DrawScreen:
        ld hl, TILE_MAP_0
        ld bc, MAP_WIDTH * SCREEN_ROWS
        ld a, TILE_PATTERN
        call FillBytes
        ld hl, TILE_MAP_1
        ld bc, 20
        ld a, TILE_EDGE
        call FillBytes
        ld hl, ScreenBoxes
.box:
        ld a, (hl+)             ; map address of the top left corner, low byte first
        ld e, a
        ld a, (hl+)
        ld d, a
        or e
        jr z, .texts
        ld a, (hl+)             ; inner width
        ld b, a
        ld a, (hl+)             ; inner height
        ld c, a
        push hl
        ld h, d
        ld l, e
        call DrawBox
        pop hl
        jr .box
.texts:
        ld hl, ScreenTexts
.text:
        ld a, (hl+)             ; map address, low byte first; 0 ends the list
        ld e, a
        ld a, (hl+)
        ld d, a
        or e
        ret z
        call DrawText
        jr .text

; Draws a frame at map address HL around B x C blank tiles.
DrawBox:
        ld de, FrameTop
        call DrawBoxRow
.inner:
        ld de, FrameMiddle
        call DrawBoxRow
        dec c
        jr nz, .inner
        ld de, FrameBottom
        ; fall through: the last row

; Draws one row of a box at HL: the tile at DE, B times the tile at DE + 1, the tile at
; DE + 2; HL moves to the same column one row down.
DrawBoxRow:
        push hl
        ld a, (de)
        ld (hl+), a
        inc de
        ld a, (de)
        push bc
.fill:
        ld (hl+), a
        dec b
        jr nz, .fill
        pop bc
        inc de
        ld a, (de)
        ld (hl), a
        pop hl
        ld de, MAP_WIDTH
        add hl, de
        ret

FrameTop:
        DB TILE_FRAME, TILE_FRAME + 1, TILE_FRAME + 2
FrameMiddle:
        DB TILE_FRAME + 3, " ", TILE_FRAME + 4
FrameBottom:
        DB TILE_FRAME + 5, TILE_FRAME + 6, TILE_FRAME + 7

; Copies the zero-terminated text at HL to the map at DE; HL ends after the zero.
DrawText:
        ld a, (hl+)
        and a
        ret z
        ld (de), a
        inc de
        jr DrawText

; ---- Battery RAM counters

; Sets up the counters on first use and counts this start.
CountStart:
        ld a, RAM_ENABLE
        ld (MBC1_RAM_ENABLE), a
        ld hl, SAVE_MAGIC
        ld de, SaveMagic
        ld b, 4
.compare:
        ld a, (de)
        cp (hl)
        jr nz, .fresh
        inc de
        inc hl
        dec b
        jr nz, .compare
        jr .count
.fresh:
        ld hl, SaveMagic
        ld de, SAVE_MAGIC
        ld bc, 4
        call CopyBytes
        ld hl, SAVE_STARTS
        ld bc, 4
        xor a
        call FillBytes
.count:
        ld hl, SAVE_STARTS
        call IncrementBcd
        xor a
        ld (MBC1_RAM_ENABLE), a
        ret

SaveMagic:
        DB "LUMO"

; A pressed: one more; Select pressed: back to zero.
UpdatePresses:
        ldh a, (hPressed)
        and (1 << KEY_A) | (1 << KEY_SELECT)
        ret z
        ld b, a
        ld a, RAM_ENABLE
        ld (MBC1_RAM_ENABLE), a
        ld hl, SAVE_PRESSES
        bit KEY_SELECT, b
        jr z, .count
        xor a
        ld (hl+), a
        ld (hl-), a
        jr .done
.count:
        call IncrementBcd
.done:
        xor a
        ld (MBC1_RAM_ENABLE), a
        ; fall through: show the new value

; Shows both counters in the status bar.
DrawCounters:
        ld a, RAM_ENABLE
        ld (MBC1_RAM_ENABLE), a
        ld hl, SAVE_STARTS
        ld de, STARTS_DIGITS
        call DrawBcd
        ld hl, SAVE_PRESSES
        ld de, PRESSES_DIGITS
        call DrawBcd
        xor a
        ld (MBC1_RAM_ENABLE), a
        ret

; Adds one to the four-digit BCD number at HL (low byte first); 9999 wraps to 0000.
IncrementBcd:
        ld a, (hl)
        add a, 1
        daa
        ld (hl+), a
        ld a, (hl)
        adc a, 0
        daa
        ld (hl-), a
        ret

; Draws the four-digit BCD number at HL (low byte first) as text at DE.
DrawBcd:
        inc hl
        ld a, (hl-)
        call DrawBcdByte
        ld a, (hl)
DrawBcdByte:
        ld b, a
        swap a
        call DrawDigit
        ld a, b
DrawDigit:
        and $0F
        add a, "0"
        ld (de), a
        inc de
        ret

; ---- Input and the ball

; Reads both rows of P1 into hKeys and the new presses into hPressed.
ReadKeys:
        ld a, P1_DIRECTIONS
        ldh (P1), a
        ldh a, (P1)
        ldh a, (P1)             ; read twice: the lines take a moment to settle
        cpl
        and $0F
        swap a
        ld b, a
        ld a, P1_BUTTONS
        ldh (P1), a
        ldh a, (P1)
        ldh a, (P1)
        ldh a, (P1)
        ldh a, (P1)
        cpl
        and $0F
        or b
        ld b, a
        ld a, P1_NONE
        ldh (P1), a
        ldh a, (hKeys)
        cpl
        and b
        ldh (hPressed), a
        ld a, b
        ldh (hKeys), a
        ret

; One step of the ball in each held direction, kept above the status bar; it faces the
; way it last moved sideways.
MoveBall:
        ldh a, (hKeys)
        ld b, a
        ld hl, SHADOW_OAM       ; Y
        bit KEY_UP, b
        jr z, .notUp
        ld a, (hl)
        cp BALL_TOP
        jr z, .notUp
        dec (hl)
.notUp:
        bit KEY_DOWN, b
        jr z, .notDown
        ld a, (hl)
        cp BALL_BOTTOM
        jr z, .notDown
        inc (hl)
.notDown:
        inc hl                  ; X
        bit KEY_LEFT, b
        jr z, .notLeft
        inc hl
        inc hl
        set 5, (hl)             ; OAM_FLIP_X: face left
        dec hl
        dec hl
        ld a, (hl)
        cp BALL_LEFT
        jr z, .notLeft
        dec (hl)
.notLeft:
        bit KEY_RIGHT, b
        ret z
        inc hl
        inc hl
        res 5, (hl)             ; face right
        dec hl
        dec hl
        ld a, (hl)
        cp BALL_RIGHT
        ret z
        inc (hl)
        ret

; ---- Data

; Framed boxes: map address of the top left corner, inner width and height; 0 ends.
ScreenBoxes:
        DW TILE_MAP_0 + 0 * MAP_WIDTH + 3
        DB 12, 1
        DW TILE_MAP_0 + 4 * MAP_WIDTH + 0
        DB 18, 8
        DW 0

; Texts: map address, then the text, zero-terminated; a zero address ends.
ScreenTexts:
        DW TILE_MAP_0 + 1 * MAP_WIDTH + 4
        DB " LUMO  DEMO ", 0
        DW TILE_MAP_0 + 5 * MAP_WIDTH + 2
        DB "MOVE THE BALL", 0
        DW TILE_MAP_0 + 6 * MAP_WIDTH + 2
        DB "WITH THE PAD.", 0
        DW TILE_MAP_0 + 7 * MAP_WIDTH + 2
        DB "B: FASTER", 0
        DW TILE_MAP_0 + 8 * MAP_WIDTH + 2
        DB "A: COUNT", 0
        DW TILE_MAP_0 + 9 * MAP_WIDTH + 2
        DB "SELECT: CLEAR", 0
        DW TILE_MAP_0 + 11 * MAP_WIDTH + 2
        DB "THE COUNTS STAY", 0
        DW TILE_MAP_0 + 12 * MAP_WIDTH + 2
        DB "IN BATTERY RAM.", 0
        DW STATUS_TEXT
        DB " STARTS 0000  A 0000", 0
        DW 0

GraphicsTiles:
; Tile 1, the ball (facing right; attribute bit 5 turns it round)
        DB $3C, $3C      ; ..3333..
        DB $42, $7E      ; .322223.
        DB $8F, $F5      ; 32221313
        DB $8F, $F3      ; 32221133
        DB $81, $FF      ; 32222223
        DB $C3, $BF      ; 31222233
        DB $7E, $42      ; .311113.
        DB $3C, $3C      ; ..3333..
; Tile 2, the background pattern
        DB $80, $00      ; 1.......
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $08, $00      ; ....1...
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
; Tile 3, the line above the status bar
        DB $FF, $FF      ; 33333333
        DB $00, $FF      ; 22222222
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
; Tile 4, frame corner top left
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $07, $07      ; .....333
        DB $08, $08      ; ....3...
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
; Tile 5, frame top
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $FF, $FF      ; 33333333
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
; Tile 6, frame corner top right
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $E0, $E0      ; 333.....
        DB $10, $10      ; ...3....
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
; Tile 7, frame left
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
; Tile 8, frame right
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
; Tile 9, frame corner bottom left
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $10, $10      ; ...3....
        DB $08, $08      ; ....3...
        DB $07, $07      ; .....333
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
; Tile 10, frame bottom
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $FF, $FF      ; 33333333
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
; Tile 11, frame corner bottom right
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $08, $08      ; ....3...
        DB $10, $10      ; ...3....
        DB $E0, $E0      ; 333.....
        DB $00, $00      ; ........
        DB $00, $00      ; ........
        DB $00, $00      ; ........
GraphicsTilesEnd:

        INCLUDE "../include/memory.inc"
        INCLUDE "../include/oamdma.inc"
        INCLUDE "font.inc"
