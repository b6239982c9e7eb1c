#pragma once

// The local game centre: the game service that the game-centre module talks
// to, kept on this machine. Its players, their friends and achievements and
// the leaderboards live in one JSON file, written whole and renamed into
// place after every change, so scores and achievements survive a restart.
// Nothing goes over the network.
//
// The service answers the way a remote one would: the module hands it work
// (Post) that runs on the service's own worker thread after a short delay,
// in the order it was posted. A change of the signed-in player is announced
// to the observer on that thread too. The delay is real time, or time that
// its owner steps (AdvanceTo): a run at a fixed frame rate hands on each
// frame's time, and the answers then arrive in the same frame on every run,
// however busy the machine.
//
// The file:
//   {
//     "localPlayer": "G:1",
//     "players": [ { "id": "G:1", "alias": "Ann", "underAge": false,
//                    "friends": ["G:2"],
//                    "achievements": { "<identifier>": { "percent": 100.0,
//                                                        "hidden": false } } },
//                  { "id": "G:2", "alias": "Bob" } ],
//     "boards": { "<identifier>": [ { "player": "G:1", "score": 120,
//                                     "formatted": "120", "time": 1700000000 } ] }
//   }
// "localPlayer" is the one who signs in on this device; without one the
// first sign-in makes a player "G:1" called "Player". A board keeps each
// player's best score; "time" is when it was reported (seconds since 1970).

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Mirel
{

class LocalGameCentre
{
public:
    struct Player
    {
        std::string id;
        std::string alias;
        bool underAge = false;
    };
    struct Achievement
    {
        std::string identifier;
        float percent = 0.0f;
        bool hidden = false;
    };
    struct Score
    {
        std::string playerId;
        std::string alias;
        int64_t value = 0;
        // Empty when the board's entry has none.
        std::string formatted;
        int rank = 0;
    };
    // Time scopes and player scopes, the service's own values.
    enum TimeScope
    {
        kToday = 0,
        kWeek = 1,
        kAllTime = 2
    };
    enum PlayerScope
    {
        kGlobal = 0,
        kFriendsOnly = 1
    };

    // How the delay is counted.
    enum DelayTime
    {
        // On the steady clock, as a remote service's answers take.
        kRealTime,
        // On a time that starts at the given seconds and moves only when
        // AdvanceTo hands on a later one.
        kSteppedTime
    };

    // Reads the file (a missing file is an empty service). A file that
    // cannot be read is reported once and left as it is: every operation
    // then fails.
    LocalGameCentre(const std::string& path, std::chrono::milliseconds delay, DelayTime delayTime = kRealTime,
                    double startSeconds = 0.0);
    // Stops the worker (see Stop).
    ~LocalGameCentre();
    LocalGameCentre(const LocalGameCentre&) = delete;
    LocalGameCentre& operator=(const LocalGameCentre&) = delete;

    // Stops the worker: the work already posted runs at once, without
    // waiting out its delay (a score or achievement reported just before
    // the game quits still reaches the file, as a platform's service keeps
    // what it was handed), then the worker ends and later work is refused.
    // Called before anything the work uses goes away.
    void Stop();

    // Runs work on the worker thread after the delay.
    void Post(std::function<void()> work);
    // With stepped time: moves the time on to the given seconds (an earlier
    // time leaves it where it is) and returns once the worker has run all
    // the work due by then, including work that work posted, if due. Called
    // by the owner, never from work. Does nothing in real time.
    void AdvanceTo(double seconds);
    // Called on the worker thread after every change of the signed-in player
    // (sign-in, sign-out, another player).
    void SetAuthenticationObserver(std::function<void()> observer);

    const std::string& GetPath() const { return m_Path; }

    // ---- what the service knows of its local player (any thread) ----
    bool IsAuthenticated() const;
    Player GetLocalPlayer() const;
    // Sign-in attempts made since construction.
    int GetAuthenticationAttempts() const;

    // ---- the service's operations: each answers at once; the module runs
    // them as work on the worker thread. False with an error text. ----

    // Signs the file's local player in and announces the change.
    bool Authenticate(std::string& error);
    bool LoadAchievements(std::vector<Achievement>& achievements, std::string& error) const;
    bool LoadFriends(std::vector<Player>& friends, std::string& error) const;
    // Keeps the better of the stored and the given score.
    bool ReportScore(const std::string& board, int64_t value, std::string& error);
    // Keeps the greater of the stored and the given percentage.
    bool ReportAchievement(const std::string& identifier, float percent, std::string& error);
    bool ResetAchievements(std::string& error);
    // Ranks firstRank to firstRank + count - 1 (counted from 1) of a board,
    // best first; local is the local player's entry (rank 0 without one).
    bool LoadScores(const std::string& board, int timeScope, int playerScope, int firstRank, int count,
                    std::vector<Score>& scores, Score& local, std::string& error) const;
    // The whole board, best first, for the service's own view.
    std::vector<Score> GetBoard(const std::string& board) const;

    // ---- the platform's own changes of the signed-in player: another
    // player signs in on the device, or the player signs out. Announced on
    // the worker thread after the delay. ----
    bool SignIn(const Player& player, std::string& error);
    void SignOut();

    // Seconds since 1970 that scores are stamped and scoped with.
    void SetClock(std::function<int64_t()> clock);

private:
    void Run();
    // The time that posted work is due against (under m_QueueMutex).
    std::chrono::steady_clock::time_point QueueTime() const;
    // No work due now is waiting or running (under m_QueueMutex).
    bool Settled() const;
    void Announce();
    bool Save(std::string& error);
    bool Usable(std::string& error) const;
    nlohmann::json* FindPlayer(const std::string& id);
    const nlohmann::json* FindPlayer(const std::string& id) const;
    std::vector<Score> RankedBoard(const std::string& board, int timeScope, int playerScope) const;

    const std::string m_Path;
    const std::chrono::milliseconds m_Delay;
    const DelayTime m_DelayTime;

    mutable std::mutex m_Mutex;
    nlohmann::json m_Data;
    // Each player's place in the players' list by identifier (the first
    // place, should the file list one twice), for the players counted in it:
    // players are only ever added, at the end.
    mutable std::unordered_map<std::string, size_t> m_PlayerIndex;
    mutable size_t m_IndexedPlayers = 0;
    bool m_Broken = false;
    bool m_Authenticated = false;
    int m_Attempts = 0;
    std::function<int64_t()> m_Clock;
    std::function<void()> m_Observer;

    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> m_Queue;
    // With stepped time, the time now (as a steady-clock reading that long
    // after the clock's epoch); with real time, unused.
    std::chrono::steady_clock::time_point m_SteppedNow;
    // Announced to AdvanceTo whenever the worker finishes a piece of work.
    std::condition_variable m_WorkDone;
    bool m_Working = false;
    bool m_Stopping = false;
    std::thread m_Worker;
};

} // namespace Mirel
