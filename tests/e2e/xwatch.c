/* Watches what an X server shows, so end-to-end scripts wait for what the player would see
   instead of sleeping and hoping.

     xwatch grab X Y W H FILE
         saves the pixels of the rectangle (root-window coordinates) to FILE
     xwatch wait X Y W H [--timeout S] [--still MS] [--differs FILE]... [--equals FILE]
                         [--colour R,G,B,TOL] [--share R,G,B,TOL,PERCENT] [--lit] [--save FILE]
         polls the rectangle until every condition holds at once, then saves it to FILE if asked:
           --still MS      the pixels have not changed for MS milliseconds (at least 3 polls)
           --differs FILE  the pixels differ from a grab (mean difference above 2 per channel)
           --equals FILE   the pixels match a grab (mean difference at most 2 per channel)
           --colour ...    the mean colour is within TOL of R,G,B on every channel
           --share R,G,B,TOL,PERCENT  at least PERCENT % of the pixels are within TOL of R,G,B
           --lit           something brighter than black is shown
         exit status 0 when it held within the timeout (default 120 s), 1 otherwise. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    int w, h;
    unsigned char* rgb; /* w * h * 3 */
} Picture;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void pause_ms(int ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int grab(Display* display, int x, int y, int w, int h, Picture* out) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) return 0;
    out->w = w;
    out->h = h;
    out->rgb = malloc((size_t)w * (size_t)h * 3);
    if (!out->rgb) {
        XDestroyImage(image);
        return 0;
    }
    unsigned char* p = out->rgb;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            *p++ = (unsigned char)((pixel & image->red_mask) >> 16);
            *p++ = (unsigned char)((pixel & image->green_mask) >> 8);
            *p++ = (unsigned char)(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return 1;
}

static int save(const char* path, const Picture* picture) {
    FILE* file = fopen(path, "wb");
    if (!file) return 0;
    fprintf(file, "P6\n%d %d\n255\n", picture->w, picture->h);
    size_t size = (size_t)picture->w * (size_t)picture->h * 3;
    int ok = fwrite(picture->rgb, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

static int load(const char* path, Picture* out) {
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    int ok = fscanf(file, "P6 %d %d 255", &out->w, &out->h) == 2 && fgetc(file) != EOF && out->w > 0 && out->h > 0;
    if (ok) {
        size_t size = (size_t)out->w * (size_t)out->h * 3;
        out->rgb = malloc(size);
        ok = out->rgb && fread(out->rgb, 1, size, file) == size;
    }
    fclose(file);
    return ok;
}

/* Mean absolute difference per channel; a large value when the sizes differ. */
static double difference(const Picture* a, const Picture* b) {
    if (a->w != b->w || a->h != b->h) return 1e9;
    size_t size = (size_t)a->w * (size_t)a->h * 3;
    double sum = 0;
    for (size_t i = 0; i < size; ++i) sum += abs((int)a->rgb[i] - (int)b->rgb[i]);
    return sum / (double)size;
}

static void mean_colour(const Picture* p, double mean[3]) {
    double sum[3] = {0, 0, 0};
    size_t count = (size_t)p->w * (size_t)p->h;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += p->rgb[i * 3 + c];
    for (int c = 0; c < 3; ++c) mean[c] = sum[c] / (double)count;
}

/* Percentage of pixels within tolerance of a colour on every channel. */
static double share(const Picture* p, const double colour[3], double tolerance) {
    size_t count = (size_t)p->w * (size_t)p->h, near = 0;
    for (size_t i = 0; i < count; ++i) {
        int ok = 1;
        for (int c = 0; c < 3; ++c)
            if (fabs(p->rgb[i * 3 + c] - colour[c]) > tolerance) ok = 0;
        near += (size_t)ok;
    }
    return 100.0 * (double)near / (double)count;
}

static int usage(void) {
    fprintf(stderr, "usage: xwatch grab X Y W H FILE | xwatch wait X Y W H [conditions]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 6) return usage();
    const char* command = argv[1];
    int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    if (w <= 0 || h <= 0) return usage();
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xwatch: no X display\n");
        return 2;
    }
    if (strcmp(command, "grab") == 0) {
        Picture picture;
        if (argc != 7 || !grab(display, x, y, w, h, &picture) || !save(argv[6], &picture)) return 2;
        return 0;
    }
    if (strcmp(command, "wait") != 0) return usage();

    double timeout = 120;
    int still_ms = 0, lit = 0, want_colour = 0;
    double colour[3] = {0, 0, 0}, tolerance = 0;
    int want_share = 0;
    double share_colour[3] = {0, 0, 0}, share_tolerance = 0, share_percent = 0, last_share = 0;
    const char* save_path = NULL;
    Picture differs[16];
    int differs_count = 0;
    Picture equals;
    int want_equals = 0;
    for (int i = 6; i < argc; ++i) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(option, "--lit") == 0) {
            lit = 1;
            continue;
        }
        if (!value) return usage();
        ++i;
        if (strcmp(option, "--timeout") == 0) {
            timeout = atof(value);
        } else if (strcmp(option, "--still") == 0) {
            still_ms = atoi(value);
        } else if (strcmp(option, "--save") == 0) {
            save_path = value;
        } else if (strcmp(option, "--differs") == 0 && differs_count < 16) {
            if (!load(value, &differs[differs_count++])) {
                fprintf(stderr, "xwatch: cannot read %s\n", value);
                return 2;
            }
        } else if (strcmp(option, "--equals") == 0) {
            if (!load(value, &equals)) {
                fprintf(stderr, "xwatch: cannot read %s\n", value);
                return 2;
            }
            want_equals = 1;
        } else if (strcmp(option, "--colour") == 0) {
            if (sscanf(value, "%lf,%lf,%lf,%lf", &colour[0], &colour[1], &colour[2], &tolerance) != 4) return usage();
            want_colour = 1;
        } else if (strcmp(option, "--share") == 0) {
            if (sscanf(value, "%lf,%lf,%lf,%lf,%lf", &share_colour[0], &share_colour[1], &share_colour[2],
                       &share_tolerance, &share_percent) != 5)
                return usage();
            want_share = 1;
        } else {
            return usage();
        }
    }

    const double start = now();
    Picture previous = {0, 0, NULL};
    double unchanged_since = start;
    int unchanged_polls = 0;
    double mean[3] = {0, 0, 0};
    while (now() - start < timeout) {
        Picture current;
        if (!grab(display, x, y, w, h, &current)) {
            fprintf(stderr, "xwatch: the rectangle %dx%d+%d+%d cannot be read\n", w, h, x, y);
            return 2;
        }
        const double t = now();
        if (previous.rgb && difference(&current, &previous) == 0) {
            ++unchanged_polls;
        } else {
            unchanged_since = t;
            unchanged_polls = 0;
        }
        free(previous.rgb);
        previous = current;

        int ok = 1;
        if (still_ms > 0 && (unchanged_polls < 2 || (t - unchanged_since) * 1000 < still_ms)) ok = 0;
        for (int i = 0; ok && i < differs_count; ++i)
            if (difference(&current, &differs[i]) <= 2) ok = 0;
        if (ok && want_equals && difference(&current, &equals) > 2) ok = 0;
        mean_colour(&current, mean);
        if (ok && lit && mean[0] + mean[1] + mean[2] < 6) ok = 0;
        if (ok && want_colour)
            for (int c = 0; c < 3; ++c)
                if (mean[c] < colour[c] - tolerance || mean[c] > colour[c] + tolerance) ok = 0;
        if (want_share) {
            last_share = share(&current, share_colour, share_tolerance);
            if (last_share < share_percent) ok = 0;
        }
        if (ok) {
            if (save_path && !save(save_path, &current)) return 2;
            return 0;
        }
        pause_ms(50);
    }
    fprintf(stderr, "xwatch: gave up after %.0f s; mean colour of %dx%d+%d+%d is %.0f,%.0f,%.0f", timeout, w, h, x, y,
            mean[0], mean[1], mean[2]);
    if (want_share) fprintf(stderr, ", %.0f %% of it near the colour", last_share);
    fprintf(stderr, "\n");
    if (save_path && previous.rgb) save(save_path, &previous);
    return 1;
}
