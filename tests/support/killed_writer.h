// A writer killed in the middle of its work: `write(fd)` runs in a forked child and reports
// each unit it has finished by writing its running count (an int) to `fd`. Once `until` units
// are reported the child is killed with SIGKILL. Returns the last count the child reported,
// reports sent just before the kill included; -1 when the child could not be started or ended
// by itself. Call it before the test starts any thread, so the child starts from a clean state.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

template <class Writer>
int KillWriterAfter(int until, Writer&& write) {
    int report[2];
    if (pipe(report) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        close(report[0]);
        write(report[1]);
        _exit(0);
    }
    close(report[1]);
    int written = 0, n = 0;
    while (written < until && read(report[0], &n, sizeof n) == sizeof n)
        written = n;
    kill(child, SIGKILL);
    int status = 0;
    const bool killed = waitpid(child, &status, 0) == child && WIFSIGNALED(status);
    while (read(report[0], &n, sizeof n) == sizeof n)
        written = n;
    close(report[0]);
    return killed ? written : -1;
}
