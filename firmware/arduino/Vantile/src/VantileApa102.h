/* The line codes on 16 APA102 ("DotStar") LEDs over the board's hardware SPI, LED 0 first
 * on the data line; C++, as the SPI library is. Define these before including it to change them:
 *   VANTILE_BRIGHTNESS    the 5-bit global brightness of every LED, 0 to 31 (31)
 *   VANTILE_COLOUR_ORDER  the order the LEDs take the channels in: VANTILE_BGR for APA102
 *                         (the default), another for clones
 *   VANTILE_GAMMA         a table of 256 bytes (PROGMEM on AVR) that each channel goes
 *                         through; without it the colours are the palette's exactly
 *   VANTILE_SPI_CLOCK     the SPI clock in Hz (8000000)
 *   VANTILE_ROW_MICROS    the time of one row, for the examples (1000 microseconds) */
#ifndef VANTILE_APA102_H
#define VANTILE_APA102_H

#include <SPI.h>

#include "Vantile.h"

/* A colour order: the channels (red 0, green 1, blue 2) in the order they are sent. */
#define VANTILE_ORDER_(first, second, third) (((first) << 4) | ((second) << 2) | (third))
#define VANTILE_RGB VANTILE_ORDER_(0, 1, 2)
#define VANTILE_RBG VANTILE_ORDER_(0, 2, 1)
#define VANTILE_GRB VANTILE_ORDER_(1, 0, 2)
#define VANTILE_GBR VANTILE_ORDER_(1, 2, 0)
#define VANTILE_BRG VANTILE_ORDER_(2, 0, 1)
#define VANTILE_BGR VANTILE_ORDER_(2, 1, 0)

#ifndef VANTILE_BRIGHTNESS
#define VANTILE_BRIGHTNESS 31
#endif
#ifndef VANTILE_COLOUR_ORDER
#define VANTILE_COLOUR_ORDER VANTILE_BGR
#endif
#ifndef VANTILE_SPI_CLOCK
#define VANTILE_SPI_CLOCK 8000000
#endif
#ifndef VANTILE_ROW_MICROS
#define VANTILE_ROW_MICROS 1000
#endif

#if VANTILE_BRIGHTNESS < 0 || VANTILE_BRIGHTNESS > 31
#error "VANTILE_BRIGHTNESS must be 0 to 31"
#endif

/* Starts the SPI: SCK, MOSI and SS become outputs. */
static inline void vantile_apa102_begin(void) { SPI.begin(); }

static inline uint8_t vantile_apa102_channel_(const uint8_t rgb[3], uint8_t channel) {
    const uint8_t value = rgb[channel];
#if defined(VANTILE_GAMMA)
#if defined(__AVR__)
    return pgm_read_byte(&VANTILE_GAMMA[value]);
#else
    return VANTILE_GAMMA[value];
#endif
#else
    return value;
#endif
}

/* Sends one frame: four 0x00 bytes, then for each LED 0xE0 | brightness and its three
 * channels, then four 0xFF bytes, which clock the last LEDs' data through. */
static inline void vantile_apa102_show(int64_t code) {
    SPI.beginTransaction(SPISettings(VANTILE_SPI_CLOCK, MSBFIRST, SPI_MODE0));
    for (uint8_t i = 0; i < 4; ++i) SPI.transfer(0x00);
    for (uint8_t led = 0; led < VANTILE_LEDS; ++led) {
        const vantile_rgb colour = vantile_palette_rgb(vantile_led_index(code, led));
        const uint8_t rgb[3] = {colour.red, colour.green, colour.blue};
        SPI.transfer(0xE0 | VANTILE_BRIGHTNESS);
        SPI.transfer(vantile_apa102_channel_(rgb, (VANTILE_COLOUR_ORDER >> 4) & 3));
        SPI.transfer(vantile_apa102_channel_(rgb, (VANTILE_COLOUR_ORDER >> 2) & 3));
        SPI.transfer(vantile_apa102_channel_(rgb, VANTILE_COLOUR_ORDER & 3));
    }
    for (uint8_t i = 0; i < 4; ++i) SPI.transfer(0xFF);
    SPI.endTransaction();
}

#endif
