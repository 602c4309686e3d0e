/* The floor the program is measured against: the plainest C program that does the same work. It
 * seeds the C library's generator from the clock, draws as many values, prints the README's
 * sample run line by line with a flush after each, the prompt last without a line break, and
 * reads one character. The build writes the sample's bytes, where its lines end and its number
 * of draws into floor_profile.h from the golden profile, so the floor's text is the program's. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "floor_profile.h"

int main(void) {
  const size_t lines = sizeof FLOOR_LINE_ENDS / sizeof FLOOR_LINE_ENDS[0];
  int sum = 0;
  size_t i;
  size_t start = 0;
  int c;
  srand((unsigned int)time(NULL));
  for (i = 0; i < FLOOR_DRAWS; ++i) {
    sum += rand() % 10;
  }
  for (i = 0; i < lines; ++i) {
    fwrite(FLOOR_PROFILE + start, 1, FLOOR_LINE_ENDS[i] - start, stdout);
    fflush(stdout);
    start = FLOOR_LINE_ENDS[i];
  }
  fwrite(FLOOR_PROFILE + start, 1, sizeof FLOOR_PROFILE - start, stdout);
  fflush(stdout);
  do {
    c = getchar();
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
  return sum < 0;
}
