#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace GameServer
{

struct Reply;

// The faults that a test of the game's client asks for, by request path
// (as "game/load"); off unless the server is started with them, and taken
// only on loopback. The request is handled (and stored) first; then its
// reply is
//   "garbage": a text without a status line,
//   "cut":     the first half of the reply,
//   "empty":   nothing, and
//   "nothing": never sent: the connection is held open until the client
//              gives up and closes it (or the server stops), on a thread of
//              its own, so that the other requests are served meanwhile.
class FaultSwitch
{
public:
    // At most this many requests are held at once; a further one of a
    // "nothing" path is answered empty, so that held connections never take
    // the threads that serve the other requests.
    static constexpr int kMaxHeld = 16;

    static bool IsMode(const std::string& mode);

    explicit FaultSwitch(std::map<std::string, std::string> faults);

    // True when some path never answers: the server then keeps kMaxHeld
    // threads beside the ones that serve requests.
    bool HoldsRequests() const;

    // Spoils the reply of a faulted path. True when it must never be sent:
    // the caller then holds the request's connection with Hold.
    bool Spoil(const std::string& path, Reply& reply);

    // Waits until the client at the address and port closes its
    // connection, or Release is called; returns false at once when
    // kMaxHeld requests are already held (the reply was emptied then).
    bool Hold(const std::string& remoteAddress, int remotePort, Reply& reply);

    // Ends every hold, now and later: the server is stopping.
    void Release();

    // Requests held now (for tests).
    int Held() const;

private:
    const std::map<std::string, std::string> m_Faults;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Releasing = false;
    int m_Held = 0;
};

} // namespace GameServer
