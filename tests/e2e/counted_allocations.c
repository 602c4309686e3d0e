/* Loaded ahead of the C library into the program under test, it counts every heap allocation
 * made once the program's libraries have started, and writes the count, in decimal, to the file
 * that COUNTED_ALLOCATIONS_FILE names when the program ends. Each call is passed on to glibc's
 * own allocator, so the program runs as it would without it. */
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static int counting;
static unsigned long allocations;

static void count(void) {
  if (counting) {
    ++allocations;
  }
}

__attribute__((constructor)) static void start_counting(void) { counting = 1; }

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}

void* calloc(size_t count_of, size_t size) {
  count();
  return __libc_calloc(count_of, size);
}

void* realloc(void* memory, size_t size) {
  count();
  return __libc_realloc(memory, size);
}

void* memalign(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size) {
  count();
  *memory = __libc_memalign(alignment, size);
  return *memory == NULL ? 12 : 0;
}

__attribute__((destructor)) static void report(void) {
  const char* const path = getenv("COUNTED_ALLOCATIONS_FILE");
  char digits[24];
  size_t start = sizeof digits;
  unsigned long left = allocations;
  int file;
  ssize_t written;
  counting = 0;
  if (path == NULL) {
    return;
  }
  do {
    digits[--start] = (char)('0' + left % 10);
    left /= 10;
  } while (left > 0);
  file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file >= 0) {
    /* A count that can't be written leaves the file short, which the test reports. */
    written = write(file, digits + start, sizeof digits - start);
    (void)written;
    (void)close(file);
  }
}
