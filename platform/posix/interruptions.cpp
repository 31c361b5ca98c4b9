// The file streams' interruptions on POSIX systems.
//
// A temporary that exists is listed in a slot, so that SIGINT, SIGTERM or SIGHUP can remove it
// before the process ends. The handler only reads the slots and calls unlinkat, which is safe in
// a signal handler; a slot's name is written before its folder is published.
#include "filestream_posix.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <pthread.h>

namespace platform::posix {

namespace {

struct Slot
{
    std::atomic<bool> taken {false};
    std::atomic<int> folder {-1};
    // A kept old file: renamed from `name` back over `target` instead of being removed.
    std::atomic<bool> restore {false};
    char name[NAME_MAX + 1] = {};
    char target[NAME_MAX + 1] = {};
};

// Outputs put in place together list a temporary and a kept old file each.
Slot slots[16];
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int signal)
{
    for (Slot &slot : slots) {
        const int folder = slot.folder.load();
        if (folder < 0)
            continue;
        if (slot.restore.load())
            ::renameat(folder, slot.name, folder, slot.target);
        else
            ::unlinkat(folder, slot.name, 0);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void installInterruptHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : InterruptSignals) {
            struct sigaction current
            { };
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler
            { };
            handler.sa_handler = removeTemporariesAndDie;
            sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_RESTART;
            ::sigaction(signal, &handler, nullptr);
        }
        // A file size limit fails the write (EFBIG) instead of ending the process.
        struct sigaction current
        { };
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

SignalsHeld::SignalsHeld()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : InterruptSignals)
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_before);
}

SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

int listTemporary(int folder, const std::string &name, const std::string &target)
{
    for (int i = 0; i < int(std::size(slots)); ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        std::memcpy(slots[i].target, target.c_str(), target.size() + 1);
        slots[i].restore.store(!target.empty());
        slots[i].folder.store(folder);
        return i;
    }
    return -1;
}

void unlistTemporary(int &slot) noexcept
{
    if (slot < 0)
        return;
    slots[slot].folder.store(-1);
    slots[slot].restore.store(false);
    slots[slot].taken.store(false);
    slot = -1;
}

} // namespace platform::posix
