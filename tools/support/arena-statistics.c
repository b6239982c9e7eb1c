/* Loaded into the player by tools/memory-table.py --arenas (LD_PRELOAD):
 * a thread of its own waits on the named pipe given in
 * MEMORY_TABLE_ARENA_PIPE; for each reading number written there it writes
 * "memory-table reading N" and glibc's arena statistics (malloc_stats) on
 * the standard error. The statistics are taken by an ordinary thread,
 * which takes each arena's lock in turn like any allocation: the player is
 * neither stopped nor interrupted in the middle of an allocation. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void* Answer(void* argument)
{
    const int requests = (int)(long)argument;
    char line[32];
    size_t used = 0;
    for (;;)
    {
        const ssize_t got = read(requests, line + used, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return NULL;
        if (line[used] != '\n' && used + 1 < sizeof(line))
        {
            ++used;
            continue;
        }
        line[used] = '\0';
        used = 0;
        dprintf(2, "memory-table reading %s\n", line);
        malloc_stats();
    }
}

__attribute__((constructor)) static void StartAnswering(void)
{
    const char* path = getenv("MEMORY_TABLE_ARENA_PIPE");
    if (path == NULL)
        return;
    /* Read and write: the pipe stays open while the tool writes nothing. */
    const int requests = open(path, O_RDWR | O_CLOEXEC);
    if (requests < 0)
        return;
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (pthread_create(&thread, &attributes, Answer, (void*)(long)requests) != 0)
        close(requests);
    pthread_attr_destroy(&attributes);
}
