// Counts the frames a program actually puts on the screen: loaded with LD_PRELOAD, it wraps SDL's
// present calls (the renderer's present, the window surface's updates, OpenGL's buffer swap) and
// keeps the count, with the moment of the last one, in the file named by TAVIMO_PRESENT_COUNTER,
// which the benchmark maps and reads while the program runs. Nothing else of the program changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

struct PresentCounter {
    volatile uint64_t presents;
    volatile uint64_t lastNs;  // CLOCK_MONOTONIC
};

static struct PresentCounter* counter(void) {
    static struct PresentCounter* shared;
    static int tried;
    if (!tried) {
        tried = 1;
        const char* path = getenv("TAVIMO_PRESENT_COUNTER");
        const int fd = path != NULL ? open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
        if (fd >= 0 && ftruncate(fd, sizeof *shared) == 0) {
            void* map = mmap(NULL, sizeof *shared, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) shared = map;
        }
        if (fd >= 0) close(fd);
    }
    return shared;
}

static void counted(void) {
    struct PresentCounter* shared = counter();
    if (shared == NULL) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    shared->lastNs = (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
    __atomic_add_fetch(&shared->presents, 1, __ATOMIC_SEQ_CST);
}

typedef void (*VoidCall)(void*);
typedef int (*IntCall)(void*);
typedef int (*RectsCall)(void*, const void*, int);
#define REAL(name, type) \
    static type real;    \
    if (real == NULL) real = (type)dlsym(RTLD_NEXT, name)

void SDL_RenderPresent(void* renderer) {
    REAL("SDL_RenderPresent", VoidCall);
    real(renderer);
    counted();
}

int SDL_UpdateWindowSurface(void* window) {
    REAL("SDL_UpdateWindowSurface", IntCall);
    const int result = real(window);
    counted();
    return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    REAL("SDL_UpdateWindowSurfaceRects", RectsCall);
    const int result = real(window, rects, count);
    counted();
    return result;
}

void SDL_GL_SwapWindow(void* window) {
    REAL("SDL_GL_SwapWindow", VoidCall);
    real(window);
    counted();
}
