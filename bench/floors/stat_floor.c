/* The floor of seeing that a vdir's card files are as they were: a C
   program that lists a folder and stats each entry relative to it, by
   THREADS threads (default 1), as `kalmora --today` must at the least.
     stat_floor FOLDER [THREADS] */
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum { kMostThreads = 64 };

static int folder;
static char** names;
static long count, threads;
static long regular[kMostThreads];

static void* StatSlice(void* slice) {
  long at = (long)slice, found = 0;
  for (long i = count * at / threads; i < count * (at + 1) / threads; i++) {
    struct stat status;
    if (fstatat(folder, names[i], &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      found++;
  }
  regular[at] = found; /* once: the threads' counts share cache lines */
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  threads = argc > 2 ? atol(argv[2]) : 1;
  if (threads < 1 || threads > kMostThreads) return 2;
  folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = folder < 0 ? NULL : fdopendir(folder);
  if (!dir) return 1;
  long room = 0;
  for (struct dirent* entry; (entry = readdir(dir));) {
    if (entry->d_name[0] == '.') continue;
    if (count == room) names = realloc(names, (size_t)(room = room * 2 + 1024) * sizeof *names);
    names[count++] = strdup(entry->d_name);
  }
  pthread_t others[kMostThreads];
  for (long t = 1; t < threads; t++) pthread_create(&others[t], NULL, StatSlice, (void*)t);
  StatSlice((void*)0);
  long files = regular[0];
  for (long t = 1; t < threads; t++) {
    pthread_join(others[t], NULL);
    files += regular[t];
  }
  printf("%ld\n", files);
  return 0;
}
