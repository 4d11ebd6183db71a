/* The floor of `kalmora --add`: a C program that reads the notes file,
   writes it with three more lines to a temporary beside it, syncs it,
   renames it over the file and syncs the folder. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void) {
  int fd = open("poznamky.ini", O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return 1;
  char* bytes = malloc((size_t)status.st_size + 1);
  ssize_t have = 0;
  for (ssize_t got; (got = read(fd, bytes + have, (size_t)(status.st_size + 1 - have))) > 0;)
    have += got;
  close(fd);
  const char* note = "1\r\n1\r\nNová\r\n";
  int out = open("poznamky.ini.floor.tmp", O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (out < 0) return 1;
  if (write(out, bytes, (size_t)have) != have || write(out, note, strlen(note)) < 0) return 1;
  if (fsync(out) != 0 || close(out) != 0) return 1;
  if (rename("poznamky.ini.floor.tmp", "poznamky.ini") != 0) return 1;
  int folder = open(".", O_RDONLY | O_DIRECTORY);
  fsync(folder);
  close(folder);
  free(bytes);
  return 0;
}
