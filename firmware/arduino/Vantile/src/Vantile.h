/* Vantile: the line codes of `vantile-lines --format arduino` on the board. A code is one
 * pixel row of a 16 pixels wide picture, a palette index of 4 bits per LED, LED 0 (the
 * leftmost pixel) in the most significant hex digit. Small, static inline, no heap; C and
 * C++. */
#ifndef VANTILE_H
#define VANTILE_H

#include <stdint.h>

#include "VantilePalette.h"

/* The same text as in every lines header: a macro redefined the same way is allowed. */
#if defined(__AVR__)
#include <avr/pgmspace.h>
#endif
#if defined(__AVR__) && defined(RAMPZ)
#define VANTILE_BLOCK_TYPE uint32_t
#define VANTILE_BLOCK_ADDRESS(block) pgm_get_far_address(block)
#elif defined(__AVR__)
#define VANTILE_BLOCK_TYPE uint16_t
#define VANTILE_BLOCK_ADDRESS(block) ((uint16_t)(block))
#else
#define VANTILE_BLOCK_TYPE const int64_t*
#define VANTILE_BLOCK_ADDRESS(block) (block)
#endif

#define VANTILE_LEDS 16

typedef struct vantile_rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} vantile_rgb;

/* The number of rows of the lines `lines` (the --name of the header, or VANTILE_LINES). */
#define vantile_rows(lines) VANTILE_ROWS_(lines)
#define VANTILE_ROWS_(lines) (lines##_rows)

/* The code of row `row` (0 is the top row) of the lines `lines`. */
#define vantile_code(lines, row) VANTILE_CODE_(lines, row)
#define VANTILE_CODE_(lines, row)                                              \
    vantile_read_code_(lines##_block((uint16_t)((row) / lines##_block_rows)), \
                       (uint16_t)((row) % lines##_block_rows))

/* The code at `offset` in a block of codes: two 32-bit reads from flash on AVR, far on
 * boards with more than 64 KiB of it. */
static inline int64_t vantile_read_code_(VANTILE_BLOCK_TYPE block, uint16_t offset) {
#if defined(__AVR__)
    const VANTILE_BLOCK_TYPE at = block + (VANTILE_BLOCK_TYPE)offset * 8u;
#if defined(RAMPZ)
    const uint32_t low = pgm_read_dword_far(at);
    const uint32_t high = pgm_read_dword_far(at + 4u);
#else
    const uint32_t low = pgm_read_dword(at);
    const uint32_t high = pgm_read_dword(at + 4u);
#endif
    return (int64_t)(((uint64_t)high << 32) | low);
#else
    return block[offset];
#endif
}

/* The palette index (0 to 15) of LED `led` (0 to 15) of `code`. Two 32-bit halves:
 * a 64-bit shift is slow on an 8-bit core. */
static inline uint8_t vantile_led_index(int64_t code, uint8_t led) {
    const uint64_t bits = (uint64_t)code;
    const uint32_t half = led < 8 ? (uint32_t)(bits >> 32) : (uint32_t)bits;
    return (uint8_t)((half >> (4u * (7u - (led & 7u)))) & 15u);
}

/* The colour of palette index `index`, taken modulo 16. */
static inline vantile_rgb vantile_palette_rgb(uint8_t index) {
    const uint8_t* entry = vantile_palette[index & 15u];
    vantile_rgb rgb;
#if defined(__AVR__)
    rgb.red = pgm_read_byte(entry);
    rgb.green = pgm_read_byte(entry + 1);
    rgb.blue = pgm_read_byte(entry + 2);
#else
    rgb.red = entry[0];
    rgb.green = entry[1];
    rgb.blue = entry[2];
#endif
    return rgb;
}

#endif
