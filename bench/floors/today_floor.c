/* The floor of `kalmora --today`: a static C program that opens and reads
   the name days and the notes and writes one line, and does nothing else. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static long ReadAll(const char* name) {
  static char buffer[1 << 16];
  long total = 0;
  int fd = open(name, O_RDONLY);
  if (fd < 0) return -1;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) total += got;
  close(fd);
  return total;
}

int main(void) {
  long names = ReadAll("svatky.ini"), notes = ReadAll("poznamky.ini");
  printf("%ld %ld\n", names, notes);
  return 0;
}
