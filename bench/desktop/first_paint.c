/* Starts a program and prints the milliseconds until its first window shows
 * what it settles on: the first window of at least 100x100 that is mapped,
 * once the line through its middle is not of one colour (a window's bare
 * background, or the root of an Xvfb started with -br) and then stays as it is
 * for 250 ms (a start-up spinner moves on to the page it stood in for). Prints
 * the time that content first showed, then ends the program; -1 when nothing
 * settled within 30 s.
 *
 *   first-paint PROGRAM [ARGS...]
 *
 * FIRST_PAINT_LIMIT_S and FIRST_PAINT_SETTLE_MS change the 30 s and the 250 ms
 * (a program run under valgrind is some fifty times slower); FIRST_PAINT_TRACE
 * prints every change of the line on stderr.
 */
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double env_number(const char *name, double fallback)
{
    const char *text = getenv(name);
    return text && *text ? atof(text) : fallback;
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* One row of the screen as 32-bit pixels; the caller frees it. */
static uint32_t *row_of(xcb_connection_t *c, xcb_window_t root, int x, int y, int w)
{
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, (uint16_t)w, 1, ~0u), NULL);
    if (!r)
        return NULL;
    uint32_t *out = malloc(sizeof(uint32_t) * (size_t)w);
    const int len = xcb_get_image_data_length(r);
    memset(out, 0, sizeof(uint32_t) * (size_t)w);
    memcpy(out, xcb_get_image_data(r), (size_t)(len < w * 4 ? len : w * 4));
    free(r);
    return out;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: first-paint PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first-paint: no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const int sw = screen->width_in_pixels, sh = screen->height_in_pixels;

    const double limit = env_number("FIRST_PAINT_LIMIT_S", 30) * 1e3;
    const double settle = env_number("FIRST_PAINT_SETTLE_MS", 250);
    const int trace = getenv("FIRST_PAINT_TRACE") != NULL;
    const double started = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int wx = 0, wy = 0, ww = 0, wh = 0;
    double shown = -1;
    uint32_t *last = NULL;   /* the line as it last changed, and when */
    double changed = -1;
    while (now_ms() - started < limit) {
        xcb_generic_event_t *e;
        while ((e = xcb_poll_for_event(c))) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && !ww) {
                const xcb_window_t win = ((xcb_map_notify_event_t *)e)->window;
                xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), NULL);
                if (g && g->width >= 100 && g->height >= 100) {
                    wx = g->x < 0 ? 0 : g->x;
                    wy = g->y < 0 ? 0 : g->y;
                    ww = g->width;
                    wh = g->height;
                    if (wx + ww > sw)
                        ww = sw - wx;
                    if (wy + wh > sh)
                        wh = sh - wy;
                }
                free(g);
            }
            free(e);
        }
        if (ww > 0 && wh > 0) {
            uint32_t *line = row_of(c, root, wx, wy + wh / 2, ww);
            if (line) {
                const double at = now_ms() - started;
                int uniform = 1;
                for (int i = 1; i < ww; ++i)
                    uniform &= (line[i] & 0xffffff) == (line[0] & 0xffffff);
                if (uniform) {
                    free(line);
                } else if (!last || memcmp(last, line, sizeof(uint32_t) * (size_t)ww) != 0) {
                    free(last);
                    last = line;
                    changed = at;
                    if (trace)
                        fprintf(stderr, "first-paint: changed at %.1f ms\n", at);
                } else {
                    free(line);
                    if (at - changed >= settle) {
                        shown = changed;
                        break;
                    }
                }
            }
        }
        int status;
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        struct timespec pause = {0, 500000};
        nanosleep(&pause, NULL);
    }
    free(last);
    printf("%.1f\n", shown);
    fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    xcb_disconnect(c);
    return shown < 0;
}
