/* measure COUNT INPUT OUTPUT PROGRAM [ARGUMENTS...]

   Runs PROGRAM COUNT times with standard input from one file and output
   to another, and prints for each run: wall ns, user us, sys us, peak RSS KB
   and wait status. It exists because a child's ru_maxrss also counts the
   memory of the process that forked it, up to its exec: from Python that
   would be Python's own size. This forks from a tiny process instead, and
   the clock sees no interpreter either. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 5) return 2;
  int count = atoi(argv[1]);
  /* "pipe:FILE" feeds FILE through a pipe, so that the program must read
     and write every byte itself: cat would otherwise have the kernel copy
     file to file without the bytes ever passing through it. */
  int piped = strncmp(argv[2], "pipe:", 5) == 0;
  const char *input = piped ? argv[2] + 5 : argv[2];
  for (int i = 0; i < count; ++i) {
    int in = open(input, O_RDONLY);
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 2;
    pid_t feeder = -1;
    if (piped) {
      int ends[2];
      if (pipe(ends) != 0) return 2;
      feeder = fork();
      if (feeder == 0) {
        static char chunk[1 << 16];
        ssize_t n;
        close(ends[0]);
        while ((n = read(in, chunk, sizeof chunk)) > 0) {
          if (write(ends[1], chunk, (size_t)n) != n) _exit(1);
        }
        _exit(0);
      }
      close(ends[1]);
      close(in);
      in = ends[0];
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in, 0);
      dup2(out, 1);
      close(in);
      close(out);
      execv(argv[4], argv + 4);
      _exit(127);
    }
    int status;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (feeder > 0) waitpid(feeder, NULL, 0);
    close(in);
    close(out);
    long long wall = (end.tv_sec - start.tv_sec) * 1000000000LL +
                     (end.tv_nsec - start.tv_nsec);
    printf("%lld %lld %lld %ld %d\n", wall,
           usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec,
           usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec,
           usage.ru_maxrss, status);
  }
  return 0;
}
