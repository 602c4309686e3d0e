// Shows what a host of WebAssembly modules gives one: its arguments, one a line, then its calendar
// and monotonic clocks in nanoseconds; then it ends with status 3, through WASI's proc_exit, as a
// module does whose status is not 0.
#include <stdio.h>
#include <time.h>

static long long nanoseconds_of(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    printf("argument %s\n", argv[i]);
  }
  printf("calendar %lld\n", nanoseconds_of(CLOCK_REALTIME));
  printf("monotonic %lld\n", nanoseconds_of(CLOCK_MONOTONIC));
  return 3;
}
