/* Loaded ahead of the C library into the program under test. rand() hands out the values listed
 * in SCRIPTED_RAND_VALUES, then counts upwards from 0. The program must seed exactly once and
 * before its first draw; anything else aborts, so the test sees the fault. */
#include <stdlib.h>

static const char* next_value_text;
static int seeded;
static int overrun;

void srand(unsigned int seed) {
  (void)seed;
  if (seeded) {
    abort();
  }
  seeded = 1;
  next_value_text = getenv("SCRIPTED_RAND_VALUES");
}

int rand(void) {
  if (!seeded) {
    abort();
  }
  if (next_value_text != NULL) {
    char* end = NULL;
    const long value = strtol(next_value_text, &end, 10);
    if (end != next_value_text) {
      next_value_text = end;
      return (int)value;
    }
  }
  return overrun++;
}
