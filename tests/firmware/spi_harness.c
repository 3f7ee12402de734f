/* Runs a sketch's ELF on a simulated ATmega328P or ATmega2560 and prints every APA102
 * frame its hardware SPI sends, one line each: the cycle the frame began at, then each
 * LED's brightness and colour as BB:RRGGBB, LED 0 first.
 *
 *     spi_harness MCU ELF FRAMES MAX_CYCLES OUT [TURN_CYCLES]
 *
 * writes them to the file OUT: simavr has its own things to say on standard output. The
 * cycle the frame's last byte was written at follows the first.
 * simavr finishes every SPI byte after a fixed 100 us and checks nothing, so the harness
 * takes the SPDR writes itself: a byte takes 8 SCK periods of the divider set, and the
 * SPI must be on, master, MSB first, in mode 0 or 3 (APA102 samples on the rising edge),
 * with MOSI, SCK and SS outputs, and no byte written while one is shifting out. Any
 * fault ends the run with status 1 and the fault on standard error.
 *
 * With TURN_CYCLES, a hall sensor on pin 2 (INT0 of the Uno, INT4 of the Mega) pulls it
 * low for 10 us at each multiple of TURN_CYCLES, as a magnet passing once a turn. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <simavr/sim_avr.h>
#include <simavr/sim_cycle_timers.h>
#include <simavr/sim_elf.h>
#include <simavr/avr_ioport.h>

enum {
    kDdrb = 0x24, /* data-space addresses, the same on both parts */
    kSpcr = 0x4C,
    kSpsr = 0x4D,
    kSpdr = 0x4E,
    kFrameBytes = 4 + 16 * 4 + 4,
};

/* Port B bits of the SPI pins. */
struct Pins {
    const char* mcu;
    int ss, mosi, sck;
    char hall_port; /* of Arduino pin 2 */
    int hall_bit;
};
static const struct Pins kParts[] = {{"atmega328p", 2, 3, 5, 'D', 2}, {"atmega2560", 0, 2, 1, 'E', 4}};

static const struct Pins* pins;
static int busy;
static uint8_t frame[kFrameBytes];
static int frame_length;
static avr_cycle_count_t frame_start;
static long frames, frames_wanted;
static FILE* out;

static void Fault(avr_t* avr, const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "spi_harness: at cycle %llu: ", (unsigned long long)avr->cycle);
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

static void FrameEnded(avr_t* avr) {
    for (int i = 0; i < 4; ++i)
        if (frame[i] != 0x00) Fault(avr, "frame %ld: byte %d of the start frame is 0x%02X, not 0x00", frames, i, frame[i]);
    for (int i = 68; i < kFrameBytes; ++i)
        if (frame[i] != 0xFF) Fault(avr, "frame %ld: byte %d of the end frame is 0x%02X, not 0xFF", frames, i - 68, frame[i]);
    fprintf(out, "%llu %llu", (unsigned long long)frame_start, (unsigned long long)avr->cycle);
    for (int led = 0; led < 16; ++led) {
        const uint8_t* l = frame + 4 + 4 * led;
        if ((l[0] & 0xE0) != 0xE0) Fault(avr, "frame %ld: LED %d starts with 0x%02X, not 0xE0 | brightness", frames, led, l[0]);
        /* APA102 takes blue, green, red. */
        fprintf(out, " %02d:%02X%02X%02X", l[0] & 31, l[3], l[2], l[1]);
    }
    fprintf(out, "\n");
    ++frames;
}

static avr_cycle_count_t ByteSent(avr_t* avr, avr_cycle_count_t when, void* param) {
    (void)when;
    (void)param;
    busy = 0;
    avr->data[kSpsr] |= 0x80; /* SPIF */
    return 0;
}

static void SpdrWrite(avr_t* avr, avr_io_addr_t addr, uint8_t value, void* param) {
    (void)addr;
    (void)param;
    const uint8_t spcr = avr->data[kSpcr], ddrb = avr->data[kDdrb];
    if (busy) {
        avr->data[kSpsr] |= 0x40; /* WCOL */
        Fault(avr, "write collision: SPDR written while a byte was still shifting out");
    }
    if (!(spcr & 0x40)) Fault(avr, "SPDR written with the SPI off (SPE clear)");
    if (!(spcr & 0x10)) Fault(avr, "the SPI is not master (MSTR clear)");
    if (spcr & 0x80) Fault(avr, "the SPI interrupt is on; this harness models polling only");
    if (spcr & 0x20) Fault(avr, "LSB first (DORD set): APA102 takes the most significant bit first");
    if (((spcr >> 3) & 1) != ((spcr >> 2) & 1))
        Fault(avr, "SPI mode %d: APA102 samples on the rising edge, mode 0 or 3", (spcr >> 2) & 3);
    if (!(ddrb & (1 << pins->mosi))) Fault(avr, "MOSI (PB%d) is not an output", pins->mosi);
    if (!(ddrb & (1 << pins->sck))) Fault(avr, "SCK (PB%d) is not an output", pins->sck);
    if (!(ddrb & (1 << pins->ss))) Fault(avr, "SS (PB%d) is not an output: held low it would make the SPI a slave", pins->ss);

    static const int kDividers[4] = {4, 16, 64, 128};
    const int divider = kDividers[spcr & 3] / ((avr->data[kSpsr] & 1) ? 2 : 1);
    avr->data[kSpdr] = value;
    avr->data[kSpsr] &= (uint8_t)~0x80;
    busy = 1;
    avr_cycle_timer_register(avr, 8 * (avr_cycle_count_t)divider, ByteSent, NULL);

    if (frame_length == 0) frame_start = avr->cycle;
    frame[frame_length++] = value;
    if (frame_length == kFrameBytes) {
        FrameEnded(avr);
        frame_length = 0;
    }
}

static avr_cycle_count_t turn_cycles;
static avr_irq_t* hall;

static avr_cycle_count_t MagnetLeft(avr_t* avr, avr_cycle_count_t when, void* param) {
    (void)avr;
    (void)when;
    (void)param;
    avr_raise_irq(hall, 1);
    return 0;
}

static avr_cycle_count_t MagnetMet(avr_t* avr, avr_cycle_count_t when, void* param) {
    (void)param;
    avr_raise_irq(hall, 0);
    avr_cycle_timer_register_usec(avr, 10, MagnetLeft, NULL);
    return when + turn_cycles;
}

/* Nothing is wired to MISO; reading SPDR clears SPIF, as after the SPSR read of a poll. */
static uint8_t SpdrRead(avr_t* avr, avr_io_addr_t addr, void* param) {
    (void)addr;
    (void)param;
    avr->data[kSpsr] &= (uint8_t)~0x80;
    return 0xFF;
}

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        fprintf(stderr, "usage: spi_harness MCU ELF FRAMES MAX_CYCLES OUT [TURN_CYCLES]\n");
        return 2;
    }
    for (size_t i = 0; i < sizeof kParts / sizeof kParts[0]; ++i)
        if (strcmp(argv[1], kParts[i].mcu) == 0) pins = &kParts[i];
    if (!pins) {
        fprintf(stderr, "spi_harness: no part %s\n", argv[1]);
        return 2;
    }
    elf_firmware_t firmware;
    memset(&firmware, 0, sizeof firmware);
    if (elf_read_firmware(argv[2], &firmware) != 0) {
        fprintf(stderr, "spi_harness: cannot read %s\n", argv[2]);
        return 2;
    }
    frames_wanted = atol(argv[3]);
    const avr_cycle_count_t max_cycles = strtoull(argv[4], NULL, 10);
    out = fopen(argv[5], "w");
    if (!out) {
        fprintf(stderr, "spi_harness: cannot write %s\n", argv[5]);
        return 2;
    }
    avr_t* avr = avr_make_mcu_by_name(argv[1]);
    if (!avr) return 2;
    avr_init(avr);
    avr->frequency = 16000000;
    avr->log = LOG_ERROR;
    avr_load_firmware(avr, &firmware);
    /* The SPI data register is the harness's from here on. */
    avr->io[AVR_DATA_TO_IO(kSpdr)].w.c = SpdrWrite;
    avr->io[AVR_DATA_TO_IO(kSpdr)].w.param = NULL;
    avr->io[AVR_DATA_TO_IO(kSpdr)].r.c = SpdrRead;
    avr->io[AVR_DATA_TO_IO(kSpdr)].r.param = NULL;
    if (argc == 7) {
        turn_cycles = strtoull(argv[6], NULL, 10);
        hall = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(pins->hall_port), pins->hall_bit);
        avr_raise_irq(hall, 1);
        avr_cycle_timer_register(avr, turn_cycles, MagnetMet, NULL);
    }

    while (frames < frames_wanted) {
        const int state = avr_run(avr);
        if (state == cpu_Done || state == cpu_Crashed) Fault(avr, "the program stopped (state %d)", state);
        if (avr->cycle > max_cycles) Fault(avr, "only %ld of %ld frames in %llu cycles", frames, frames_wanted, (unsigned long long)max_cycles);
    }
    return fclose(out) == 0 ? 0 : 1;
}
