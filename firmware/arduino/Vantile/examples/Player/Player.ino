// Plays a picture on 16 APA102 ("DotStar") LEDs: one frame per pixel row, top row first,
// then again from the top. lines.h holds the picture; for your own (16 pixels wide, a
// PNG), make it with
//     vantile-lines --format arduino --output lines.h your-picture.png
// and put it beside this sketch in place of the one here. Wire the LEDs' data in to the
// board's MOSI and clock in to its SCK (Uno and Nano: pins 11 and 13; Mega 2560: 51 and
// 52), LED 0 first, and give them 5 V and ground of their own.

// Optional, before the includes (see VantileApa102.h):
// #define VANTILE_BRIGHTNESS 8
// #define VANTILE_COLOUR_ORDER VANTILE_BGR
// #define VANTILE_ROW_MICROS 2000
// #define VANTILE_GAMMA my_gamma_table

#include "lines.h"
#include <Vantile.h>
#include <VantileApa102.h>

static uint32_t row = 0;
static uint32_t due;

void setup() {
    vantile_apa102_begin();
    due = micros();
}

void loop() {
    vantile_apa102_show(vantile_code(VANTILE_LINES, row));
    if (++row == vantile_rows(VANTILE_LINES)) row = 0;
    // Each frame a row time after the one before, however long the frame took.
    while ((uint32_t)(micros() - due) < VANTILE_ROW_MICROS) {
    }
    due += VANTILE_ROW_MICROS;
}
