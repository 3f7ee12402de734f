// Preloaded into a program by the tests: every open that asks for an unnamed file
// (O_TMPFILE) is refused as file systems without them refuse it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*OpenAt)(int, const char*, int, ...);
typedef int (*Open)(const char*, int, ...);

static int Refused(int flags) {
    // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared. Testing for a
    // nonzero result would refuse plain directory opens too.
    if ((flags & O_TMPFILE) != O_TMPFILE) return 0;
    errno = EOPNOTSUPP;
    return 1;
}

static mode_t ModeArgument(int flags, va_list args) {
    // Callers pass a mode only with these flags; reading an argument that was not passed is
    // undefined, so 0 stands in for it.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// Defines a function under the C library's own name, which a preloaded library puts ahead of it.
// RTLD_NEXT finds the definition this one hides, and the static keeps it for later calls; looking
// the name up in the default order could find this function again and recurse.
#define OPEN_AT(name)                                                  \
    int name(int folder, const char* path, int flags, ...) {           \
        va_list args;                                                  \
        va_start(args, flags);                                         \
        const mode_t mode = ModeArgument(flags, args);                 \
        va_end(args);                                                  \
        if (Refused(flags)) return -1;                                 \
        static OpenAt next;                                            \
        if (!next) next = (OpenAt)dlsym(RTLD_NEXT, #name);             \
        return next(folder, path, flags, mode);                        \
    }
#define OPEN(name)                                                     \
    int name(const char* path, int flags, ...) {                       \
        va_list args;                                                  \
        va_start(args, flags);                                         \
        const mode_t mode = ModeArgument(flags, args);                 \
        va_end(args);                                                  \
        if (Refused(flags)) return -1;                                 \
        static Open next;                                              \
        if (!next) next = (Open)dlsym(RTLD_NEXT, #name);               \
        return next(path, flags, mode);                                \
    }

// Programs built for 64-bit file offsets call the names ending in 64, so both forms are covered.
OPEN_AT(openat)
OPEN_AT(openat64)
OPEN(open)
OPEN(open64)
