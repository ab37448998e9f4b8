; Benchmark cartridge "waiting": like most games, it does a little work in each frame and
; then sleeps in HALT until the V-blank interrupt. Each frame it moves eight sprites, scrolls
; the background and counts, and the V-blank handler copies the sprites to OAM by DMA.

        INCLUDE "../include/registers.inc"

SHADOW_OAM      EQU WORK_RAM
FRAMES          EQU WORK_RAM + $100     ; 16-bit frame counter
STACK_TOP       EQU WORK_RAM_END
hFrameDone      EQU HIGH_RAM
hDmaRoutine     EQU HIGH_RAM + $10
SPRITES         EQU 8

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
        DB "LUMO WAITING"
        DS 16 - 12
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
        call LcdOff
        ld hl, $0000            ; tile data: 4 KB of this ROM
        ld de, VRAM
        ld bc, $1000
        call CopyBytes
        ld hl, TILE_MAP_0       ; the map: tile numbers 0, 1, 2 ...
        ld bc, $0400
.map:
        ld a, l
        ld (hl+), a
        dec bc
        ld a, b
        or c
        jr nz, .map
        ld hl, SHADOW_OAM
        ld bc, 160
        xor a
        call FillBytes
        ld hl, SHADOW_OAM       ; eight sprites, spread out
        ld b, SPRITES
        ld a, 20
.sprite:
        ld (hl+), a
        ld (hl+), a
        ld (hl+), a
        inc hl
        add a, 16
        dec b
        jr nz, .sprite
        ld de, hDmaRoutine
        call CopyDmaRoutine
        xor a
        ld (FRAMES), a
        ld (FRAMES + 1), a
        ldh (hFrameDone), a
        ld a, %11100100
        ldh (BGP), a
        ldh (OBP0), a
        ld a, LCDC_ON | LCDC_TILES_8000 | LCDC_OBJ_ON | LCDC_BG_ON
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
        ; Sprites: sprite n moves n + 1 pixels to the right and one down per frame.
        ld hl, SHADOW_OAM
        ld b, 1
.move:
        inc (hl)
        inc hl
        ld a, (hl)
        add a, b
        ld (hl+), a
        inc hl
        inc hl
        inc b
        ld a, b
        cp SPRITES + 1
        jr nz, .move
        ldh a, (SCY)
        inc a
        ldh (SCY), a
        ld hl, FRAMES
        inc (hl)
        jr nz, MainLoop
        inc hl
        inc (hl)
        jr MainLoop

VBlank:
        push af
        ld a, SHADOW_OAM >> 8
        call hDmaRoutine
        ld a, 1
        ldh (hFrameDone), a
        pop af
        reti

        INCLUDE "../include/memory.inc"
        INCLUDE "../include/oamdma.inc"
