/* Ring buffer for the serial driver.
 * Keeps the last bytes received, struct by struct. */
#include <stddef.h>
#define RING_SIZE 256
#define RING_MASK (RING_SIZE - 1)

static const int ring_version = 2;
int ring_errors, ring_drops;

struct ring {
    unsigned char data[RING_SIZE];
    size_t head, tail;
    int overflow; /* set once, never cleared */
};

enum ring_state {
    RING_EMPTY,
    RING_PARTIAL = 1,
    RING_FULL
};

union word {
    unsigned int value;
    unsigned char bytes[4];
};

int ring_put(struct ring *r, unsigned char c)
{
#define LOCAL_SPIN 8
    if (r->head - r->tail == RING_SIZE) {
        r->overflow = 1;
        return -1;
    }
    r->data[r->head++ & RING_MASK] = c;
    return 0;
}

int ring_get(struct ring *r);

// static int ring_peek(struct ring *r)
static size_t ring_count(const struct ring *r,
                         int strict)
{
    return r->head - r->tail;
}

int ring_late_global;
