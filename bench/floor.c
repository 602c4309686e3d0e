/* The floor the program is measured against: the plainest C program that does the same work. It
 * seeds the C library's generator from the clock, draws as many values, prints a profile of the
 * same lines with a flush after each, writes the prompt and reads one character. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static const char* const lines[] = {
    "Quillmoor --- Final Build ---",
    "--- Crafted for storytellers and game masters ---\n",
    "This program creates random character names and backgrounds.",
    "Please wait while the name and background of a character is generated...\n",
    "Jack the Gambler is a master of magic. \nHis hometown is Juku. \nHe is married to Lady "
    "Scarlett. \nHis favourite song is Curses by Bleakmast. \nHe really enjoys singing. ",
    "He can handle heavy armour without any problem.",
    "He walks, but never runs.",
    "He can stand up to the average person, but not generals and kings.",
    "He is a great scholar, admired by all.",
    "He has very low charisma.",
    "\nCharacter generated.",
};

int main(void) {
  int sum = 0;
  size_t i;
  int c;
  for (i = 0; i < 4; ++i) {
    fputs(lines[i], stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  srand((unsigned int)time(NULL));
  for (i = 0; i < 23; ++i) {
    sum += rand() % 10;
  }
  for (i = 4; i < sizeof lines / sizeof lines[0]; ++i) {
    fputs(lines[i], stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
  fputs("When finished, type a character and press enter to exit.", stdout);
  fflush(stdout);
  do {
    c = getchar();
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
  return sum < 0;
}
