// A POV stick: 16 APA102 ("DotStar") LEDs on a spinning arm draw the picture once a turn,
// top row first. lines.h holds the picture; for your own (16 pixels wide, a PNG), make it
// with
//     vantile-lines --format arduino --output lines.h your-picture.png
// and put it beside this sketch in place of the one here. A hall sensor (open collector,
// active low) on pin 2 meets a magnet once a turn; each turn's rows share the time that
// the last turn took. Wire the LEDs as for the Player example.

// Optional, before the includes (see VantileApa102.h):
// #define VANTILE_BRIGHTNESS 8
// #define VANTILE_HALL_PIN 3

#include "lines.h"
#include <Vantile.h>
#include <VantileApa102.h>

#ifndef VANTILE_HALL_PIN
#define VANTILE_HALL_PIN 2
#endif

static volatile uint32_t turn_start;
static volatile uint32_t turn_micros;
static volatile bool turned;

static void hall() {
    const uint32_t now = micros();
    turn_micros = now - turn_start;
    turn_start = now;
    turned = true;
}

void setup() {
    vantile_apa102_begin();
    pinMode(VANTILE_HALL_PIN, INPUT_PULLUP);
    attachInterrupt(digitalPinToInterrupt(VANTILE_HALL_PIN), hall, FALLING);
}

void loop() {
    while (!turned) {
    }
    noInterrupts();
    turned = false;
    const uint32_t start = turn_start;
    const uint32_t row_micros = turn_micros / vantile_rows(VANTILE_LINES);
    interrupts();
    // A turn faster than the last one cuts its rows short: the next begins at the magnet.
    for (uint32_t row = 0; row < vantile_rows(VANTILE_LINES) && !turned; ++row) {
        while ((uint32_t)(micros() - start) < row * row_micros && !turned) {
        }
        vantile_apa102_show(vantile_code(VANTILE_LINES, row));
    }
}
