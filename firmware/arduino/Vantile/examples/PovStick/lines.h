// Line codes for the Vantile library, one per pixel row, top row first, made by
// vantile-lines --format arduino. Row r is vantile_code(chevrons, r), r below vantile_rows(chevrons).
#ifndef VANTILE_LINES_chevrons_H
#define VANTILE_LINES_chevrons_H

#include <stdint.h>
#if defined(__AVR__)
#include <avr/pgmspace.h>
#endif

// On AVR the codes are in flash after the code, so that a picture past 64 KiB leaves the
// core's own tables in the first 64 KiB; boards with more flash read them far.
#if defined(__AVR__)
#define VANTILE_FLASH __attribute__((__section__(".text.vantile_lines")))
#else
#define VANTILE_FLASH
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

// The first lines included are the ones the examples play.
#ifndef VANTILE_LINES
#define VANTILE_LINES chevrons
#endif

#define chevrons_rows 32UL
#define chevrons_block_rows 4095U

static const int64_t chevrons_0[32] VANTILE_FLASH = {
    8529591332034049383,
    -619822050327964033,
    -6956267905470863367,
    -6199374266638106726,
    -4999146906846758485,
    -312446684510577985,
    -2325370926684066819,
    -1298257187103391778,
    -81141072018014737,
    -5071318693191937,
    2305526052102729713,
    2449938387824475922,
    3611885664165949731,
    -927178651148021185,
    6859580362246398965,
    7346252800551173974,
    8529591332034049383,
    -619822050327964033,
    -6956267905470863367,
    -6199374266638106726,
    -4999146906846758485,
    -312446684510577985,
    -2325370926684066819,
    -1298257187103391778,
    -81141072018014737,
    -5071318693191937,
    2305526052102729713,
    2449938387824475922,
    3611885664165949731,
    -927178651148021185,
    6859580362246398965,
    7346252800551173974,
};

// Where block b of chevrons starts, for vantile_code.
static inline VANTILE_BLOCK_TYPE chevrons_block(uint16_t b) {
    switch (b) {
    default: return VANTILE_BLOCK_ADDRESS(chevrons_0);
    }
}

#endif
