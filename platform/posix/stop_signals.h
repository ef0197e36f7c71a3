// How a program ends on SIGINT and SIGTERM when dying on the spot is not enough: files it is
// writing under temporary names are removed, and a program with work worth finishing (a
// capture in progress) can wind it up first.
// Depends on POSIX signals only. Limits: at most kStopFileSlots files and processes are
// remembered at once (more are not taken along). The handler may run on any thread: a slot
// let go and filled again while another thread's handler reads it could make it remove the
// wrong name, so a program with several threads remembers what it needs before they start,
// or at least never fills a slot again while they run.
#pragma once

#include <string>
#include <sys/types.h>

enum class StopMode {
  Now,       // the first signal removes the remembered files and ends the program by it
  Deferred,  // the first signal only asks to stop (StopRequested); a second acts as in Now
};

constexpr int kStopFileSlots = 16;

// Installs (or switches) the handling of SIGINT and SIGTERM. Interrupted system calls are
// restarted in either mode, so a write is never cut short by the first signal.
void HandleStopSignals(StopMode mode);
// Deferred mode: whether a signal came.
bool StopRequested();
// Ends the program as the signal that came would have (the parent sees "killed by
// SIGINT/SIGTERM"), once the program has wound up. Only after StopRequested().
[[noreturn]] void EndByStopSignal();

// Removes the file at `path` if a signal ends the program; the returned ticket (-1 when
// every slot is taken) lets it go again once the file is finished or gone.
int RemoveIfStopped(const std::string& path);
// Kills `pid` (a helper program; as kill() takes it, negative for a whole process group) if
// a signal ends this program.
int KillIfStopped(pid_t pid);
void ForgetOnStop(int ticket);
