// The SIGINT/SIGTERM handler and the files and helper processes it takes along when it
// ends the program. Depends on POSIX sigaction, kill and unlink (all safe in a handler);
// see stop_signals.h for the limits.
#include "platform/posix/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace {

// What the handler acts on: only lock-free atomics and plain data filled in before the slot
// is marked in use, so that the handler touches nothing half-made.
struct Slot {
  std::atomic<int> state{0};  // kFree, kFilling or kInUse
  pid_t pid = 0;              // a process (group) to kill, or 0 for a file
  char path[PATH_MAX] = {};
};
constexpr int kFree = 0, kFilling = 1, kInUse = 2;

Slot slots[kStopFileSlots];
std::atomic<int> stopMode{static_cast<int>(StopMode::Now)};
volatile std::sig_atomic_t received = 0;

static_assert(std::atomic<int>::is_always_lock_free);

void UndoRemembered() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kInUse) continue;
    if (slot.pid != 0)
      kill(slot.pid, SIGKILL);
    else
      unlink(slot.path);
  }
}

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  if (stopMode.load() == static_cast<int>(StopMode::Deferred) && received == 0) {
    received = signal;
    errno = savedErrno;
    return;
  }
  UndoRemembered();
  // Dies of the signal once the handler returns and the signal is no longer blocked.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
  errno = savedErrno;
}

// Keeps SIGINT and SIGTERM away from this thread while a slot changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

int Remember(pid_t pid, const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  SignalsHeld held;
  for (int i = 0; i < kStopFileSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    slots[i].pid = pid;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kInUse, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

void HandleStopSignals(StopMode mode) {
  stopMode.store(static_cast<int>(mode));
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Neither signal interrupts the handling of the other.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return received != 0; }

void EndByStopSignal() {
  const int signal = received != 0 ? received : SIGTERM;
  UndoRemembered();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the signal ends the program
}

int RemoveIfStopped(const std::string& path) { return Remember(0, path); }

int KillIfStopped(pid_t pid) { return pid != 0 && pid != -1 ? Remember(pid, "") : -1; }

void ForgetOnStop(int ticket) {
  if (ticket < 0 || ticket >= kStopFileSlots) return;
  SignalsHeld held;
  slots[ticket].state.store(kFree, std::memory_order_release);
}
