/* The least a process can be: start, write a line, exit. bench_start's yardstick. */
#include <stdio.h>

int main(void) {
    puts("0");
    return 0;
}
