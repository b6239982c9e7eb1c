/*
 * Loads a small game service from a JSON file into m_Data, answers queries from it and saves after
 * changes. Work handed to Post waits in a queue until its delay has passed, and Run carries it out
 * on the worker thread, one piece at a time. Most operations first ask Usable, then read or change
 * m_Data, and the changing ones end in Save. Two locks split the state: m_Mutex guards the data,
 * the sign-in flag, the clock and the observer, while m_QueueMutex guards the queue, the stepped
 * time and the worker's flags. No method holds both, and neither is held while posted work or the
 * observer runs.
 */
#include "Classes/GameCentre/LocalGameCentre.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace Mirel
{

namespace
{

// Far more than a hundred thousand players with their friends and scores.
constexpr size_t kMaxFileBytes = size_t(16) << 20;

const char kDefaultPlayerId[] = "G:1";
const char kDefaultPlayerAlias[] = "Player";

// Both members must be present from the start: RankedBoard reads m_Data["boards"] through a const
// value, where nlohmann's operator[] may not be given a missing key.
nlohmann::json EmptyService()
{
    return nlohmann::json{{"players", nlohmann::json::array()}, {"boards", nlohmann::json::object()}};
}

// A missing key and a value of another type both give an empty string, so callers need no type
// check of their own for optional fields.
std::string TextField(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool FlagField(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The file must be an object whose parts, where present, have their types.
bool WellFormed(const nlohmann::json& data)
{
    if (!data.is_object())
        return false;
    if (data.contains("localPlayer") && !data["localPlayer"].is_string())
        return false;
    if (!data.contains("players") || !data["players"].is_array())
        return false;
    for (const nlohmann::json& player : data["players"])
    {
        if (!player.is_object() || !player.contains("id") || !player["id"].is_string())
            return false;
        if (player.contains("friends") && !player["friends"].is_array())
            return false;
        if (player.contains("achievements") && !player["achievements"].is_object())
            return false;
    }
    if (!data.contains("boards") || !data["boards"].is_object())
        return false;
    for (const auto& board : data["boards"].items())
    {
        if (!board.value().is_array())
            return false;
        // The score's type is settled here because ReportScore and RankedBoard call get<int64_t>()
        // on it unchecked, which would throw on a string. The optional "time" and "formatted" are
        // not tested; RankedBoard falls back to 0 and to an empty text for them.
        for (const nlohmann::json& entry : board.value())
            if (!entry.is_object() || !entry.contains("player") || !entry["player"].is_string() ||
                !entry.contains("score") || !entry["score"].is_number_integer())
                return false;
    }
    return true;
}

// Stepped time as a steady-clock reading that many seconds after the
// clock's epoch.
std::chrono::steady_clock::time_point SteppedTimePoint(double seconds)
{
    // The cast cuts the seconds down to whole clock ticks: 1.5 becomes a reading 1500 ms after the
    // epoch. This lets stepped and real due times share one queue type.
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
}

} // namespace

LocalGameCentre::LocalGameCentre(const std::string& path, std::chrono::milliseconds delay, DelayTime delayTime,
                                 double startSeconds)
    : m_Path(path)
    , m_Delay(delay)
    , m_DelayTime(delayTime)
    , m_Data(EmptyService())
    , m_SteppedNow(SteppedTimePoint(startSeconds))
{
    m_Clock = [] { return int64_t(std::time(nullptr)); };
    std::error_code exists;
    // Without a file there is nothing to keep players in.
    if (path.empty())
        m_Broken = true;
    else if (std::filesystem::exists(path, exists))
    {
        // Only a regular file, measured before it is read: a FIFO is not
        // waited on, and a huge file is not taken into memory.
        std::string text, reason;
        const ReadRegularFileResult read = ReadRegularFile(path, kMaxFileBytes, text, reason);
        // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
        // A failed read leaves a null value, which the branches below refuse as well.
        nlohmann::json data =
            read == kReadRegularFileDone ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
        text = std::string();
        if (read == kReadRegularFileTooLarge || read == kReadRegularFileNotRegular)
        {
            // m_Broken is what protects the file: Authenticate, SignIn and Usable all test it
            // before anything can reach Save, so the empty m_Data is not written over the file's
            // contents.
            m_Broken = true;
            ErrorString("The game centre's file '" + path + "' is " +
                        (read == kReadRegularFileTooLarge ? "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB"
                                                          : std::string("not a regular file")) +
                        ": it is left as it is, and the game centre fails every request");
        }
        else if (read != kReadRegularFileDone || data.is_discarded() || !WellFormed(data))
        {
            m_Broken = true;
            ErrorString("The game centre's file '" + path +
                        "' is not a game-centre file: it is left as it is, and the game centre fails every request");
        }
        else
            m_Data = std::move(data);
    }
    // Started last, since Run begins at once on the new thread and reads members that must already
    // have their values.
    m_Worker = std::thread([this] { Run(); });
}

LocalGameCentre::~LocalGameCentre()
{
    // The thread has to be joined before m_Worker is destroyed; destroying a joinable std::thread
    // ends the process.
    Stop();
}

// The flag is set under the queue's lock so that the worker cannot test it, miss the wake-up and
// then sleep on. A later second call finds the thread no longer joinable and skips the join. Work
// must not call this, as the worker would be joining itself.
void LocalGameCentre::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Stopping = true;
    }
    m_QueueChanged.notify_all();
    if (m_Worker.joinable())
        m_Worker.join();
}

void LocalGameCentre::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_Stopping)
            return;
        // The delay is the same for all work and the queue's time does not run backwards, so
        // appending keeps the queue sorted by due time. Run and Settled rely on this when they
        // look only at the front.
        m_Queue.emplace_back(QueueTime() + m_Delay, std::move(work));
    }
    m_QueueChanged.notify_all();
}

std::chrono::steady_clock::time_point LocalGameCentre::QueueTime() const
{
    return m_DelayTime == kSteppedTime ? m_SteppedNow : std::chrono::steady_clock::now();
}

bool LocalGameCentre::Settled() const
{
    // An empty queue is not enough, because Run removes a piece before running it; m_Working
    // covers that gap. With a delay of 150 ms, work posted at 1.0 s is due at 1.15 s: at 1.1 s the
    // service is settled, at 1.2 s it is not until the work has run. While stopping, due times no
    // longer count, so only an empty queue will do.
    return !m_Working && (m_Queue.empty() || (!m_Stopping && m_Queue.front().first > m_SteppedNow));
}

void LocalGameCentre::AdvanceTo(double seconds)
{
    if (m_DelayTime != kSteppedTime)
        return;
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_SteppedNow = std::max(m_SteppedNow, SteppedTimePoint(seconds));
    m_QueueChanged.notify_all();
    // The wait gives up m_QueueMutex, which the worker needs to take its work. Called from work
    // this would never return, since m_Working stays true until that work ends.
    m_WorkDone.wait(lock, [this] { return Settled(); });
}

void LocalGameCentre::Run()
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    for (;;)
    {
        if (m_Queue.empty())
        {
            // Tested only once the queue is empty, so everything posted before Stop is run before
            // the thread ends.
            if (m_Stopping)
                return;
            m_QueueChanged.wait(lock);
            continue;
        }
        const auto due = m_Queue.front().first;
        if (!m_Stopping && QueueTime() < due)
        {
            // Stepped time moves only with AdvanceTo, which wakes the worker.
            if (m_DelayTime == kSteppedTime)
                m_QueueChanged.wait(lock);
            else
                m_QueueChanged.wait_until(lock, due);
            // Back to the top after each wait: the wake-up may be spurious, or may come from Stop,
            // which makes the due time irrelevant.
            continue;
        }
        std::function<void()> work = std::move(m_Queue.front().second);
        m_Queue.pop_front();
        m_Working = true;
        // Work runs without the lock because it may call Post, which takes m_QueueMutex;
        // std::mutex cannot be locked twice by one thread.
        lock.unlock();
        work();
        lock.lock();
        m_Working = false;
        m_WorkDone.notify_all();
    }
}

void LocalGameCentre::SetAuthenticationObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Observer = std::move(observer);
}

// The clock is called by ReportScore and RankedBoard with m_Mutex held, so the function given here
// must not call back into the service's locking methods.
void LocalGameCentre::SetClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clock = std::move(clock);
}

void LocalGameCentre::Announce()
{
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The observer is copied and then called outside the lock, so that it can ask for
        // IsAuthenticated or GetLocalPlayer, which lock m_Mutex themselves.
        observer = m_Observer;
    }
    if (observer)
        observer();
}

bool LocalGameCentre::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated;
}

// Answers with the player the file names, whether or not anyone is signed in; SignOut does not
// change it. When no such player is listed, the fields stay empty.
LocalGameCentre::Player LocalGameCentre::GetLocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Player player;
    const std::string id = TextField(m_Data, "localPlayer");
    if (const nlohmann::json* record = FindPlayer(id))
    {
        player.id = id;
        player.alias = TextField(*record, "alias");
        player.underAge = FlagField(*record, "underAge");
    }
    return player;
}

int LocalGameCentre::GetAuthenticationAttempts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Attempts;
}

// Shares the const lookup below; the cast is sound because m_Data itself is not const here. The
// pointer is good only until a player is added, as push_back may move the records.
nlohmann::json* LocalGameCentre::FindPlayer(const std::string& id)
{
    return const_cast<nlohmann::json*>(static_cast<const LocalGameCentre*>(this)->FindPlayer(id));
}

// Looked up in the index (a file of a hundred thousand players and friends
// is read in one pass, not one pass a friend); the players added since it
// was last brought up to date are indexed first.
const nlohmann::json* LocalGameCentre::FindPlayer(const std::string& id) const
{
    const auto players = m_Data.find("players");
    if (players == m_Data.end() || !players->is_array())
        return nullptr;
    // A list shorter than the index would leave places pointing past its end, so the index is then
    // rebuilt from the start.
    if (players->size() < m_IndexedPlayers)
    {
        m_PlayerIndex.clear();
        m_IndexedPlayers = 0;
    }
    // The index holds places, not pointers, because the array may move as it grows. emplace leaves
    // an existing key alone, which is how the first of two equal identifiers wins. Even this const
    // method changes the index, so callers must hold m_Mutex.
    for (; m_IndexedPlayers < players->size(); ++m_IndexedPlayers)
        m_PlayerIndex.emplace(TextField((*players)[m_IndexedPlayers], "id"), m_IndexedPlayers);
    const auto found = m_PlayerIndex.find(id);
    return found == m_PlayerIndex.end() ? nullptr : &(*players)[found->second];
}

bool LocalGameCentre::Usable(std::string& error) const
{
    if (m_Broken)
    {
        error = "the game centre's file '" + m_Path + "' cannot be read";
        return false;
    }
    if (!m_Authenticated)
    {
        error = "no player is signed in";
        return false;
    }
    return true;
}

// Written beside the file, flushed, then renamed over it: the file is
// always whole, the old one or the new one.
bool LocalGameCentre::Save(std::string& error)
{
    const std::string temporary = m_Path + ".tmp";
    // The replace handler puts a substitution character where a string is not valid UTF-8; the
    // default handler would throw, out of whichever operation was saving.
    const std::string text = m_Data.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(m_Path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = file >= 0;
    if (written)
    {
        // A short write counts as a failure. In the next two lines the call stands left of the &&,
        // so the descriptor is flushed and closed even when the write has failed.
        written = write(file, text.data(), text.size()) == ssize_t(text.size());
        written = fsync(file) == 0 && written;
        written = close(file) == 0 && written;
    }
    if (written)
        written = std::rename(temporary.c_str(), m_Path.c_str()) == 0;
    if (!written)
    {
        std::remove(temporary.c_str());
        error = "the game centre's file '" + m_Path + "' cannot be written";
        ErrorString("The game centre's file '" + m_Path + "' cannot be written");
    }
    return written;
}

bool LocalGameCentre::Authenticate(std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Counted before any test, so failed attempts and those made while already signed in are
        // included.
        ++m_Attempts;
        if (m_Broken)
        {
            error = "the game centre's file '" + m_Path + "' cannot be read";
            return false;
        }
        if (m_Authenticated)
            return true;
        std::string id = TextField(m_Data, "localPlayer");
        // Three cases are mended here. With no "localPlayer", "G:1" is taken: an existing record
        // is reused with its own alias, otherwise one is made. With a "localPlayer" such as "G:7"
        // that is not listed, a record "G:7" with the default alias is added.
        if (id.empty() || FindPlayer(id) == nullptr)
        {
            if (id.empty())
                id = kDefaultPlayerId;
            if (FindPlayer(id) == nullptr)
                m_Data["players"].push_back({{"id", id}, {"alias", kDefaultPlayerAlias}, {"underAge", false}});
            m_Data["localPlayer"] = id;
            if (!Save(error))
                return false;
        }
        m_Authenticated = true;
    }
    // Called directly, not posted, as the module already runs this operation on the worker thread.
    // The lock is released by now, since Announce takes it again.
    Announce();
    return true;
}

bool LocalGameCentre::SignIn(const Player& player, std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Broken || player.id.empty())
        {
            error = m_Broken ? "the game centre's file cannot be read" : "a player needs an identifier";
            return false;
        }
        nlohmann::json* record = FindPlayer(player.id);
        if (record == nullptr)
        {
            m_Data["players"].push_back({{"id", player.id}});
            // The address is taken after push_back, which may have moved the array. For a player
            // already listed, only the alias and the age flag are overwritten; friends and
            // achievements stay.
            record = &m_Data["players"].back();
        }
        (*record)["alias"] = player.alias;
        (*record)["underAge"] = player.underAge;
        m_Data["localPlayer"] = player.id;
        if (!Save(error))
            return false;
        m_Authenticated = true;
    }
    // The new player is in effect at once for IsAuthenticated and GetLocalPlayer, while the
    // observer hears of it after the delay. After Stop, Post drops the announcement.
    Post([this] { Announce(); });
    return true;
}

void LocalGameCentre::SignOut()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Nothing is saved: the file holds no signed-in flag. "localPlayer" stays as it was, so
        // the next Authenticate signs the same player in again.
        m_Authenticated = false;
    }
    Post([this] { Announce(); });
}

bool LocalGameCentre::LoadAchievements(std::vector<Achievement>& achievements, std::string& error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    achievements.clear();
    const nlohmann::json* player = FindPlayer(TextField(m_Data, "localPlayer"));
    // A player without achievements is a success with an empty list, not an error.
    if (player == nullptr || !player->contains("achievements"))
        return true;
    for (const auto& item : (*player)["achievements"].items())
    {
        Achievement achievement;
        achievement.identifier = item.key();
        // An entry that is not an object is still listed, with 0 percent and not hidden.
        if (item.value().is_object())
        {
            const auto percent = item.value().find("percent");
            if (percent != item.value().end() && percent->is_number())
                achievement.percent = percent->get<float>();
            achievement.hidden = FlagField(item.value(), "hidden");
        }
        achievements.push_back(achievement);
    }
    return true;
}

bool LocalGameCentre::LoadFriends(std::vector<Player>& friends, std::string& error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    friends.clear();
    const nlohmann::json* player = FindPlayer(TextField(m_Data, "localPlayer"));
    if (player == nullptr || !player->contains("friends"))
        return true;
    for (const nlohmann::json& id : (*player)["friends"])
    {
        if (!id.is_string())
            continue;
        Player mate;
        mate.id = id.get<std::string>();
        // A friend who has no record in the players' list is still returned, with an empty alias.
        if (const nlohmann::json* record = FindPlayer(mate.id))
            mate.alias = TextField(*record, "alias");
        friends.push_back(mate);
    }
    return true;
}

bool LocalGameCentre::ReportScore(const std::string& board, int64_t value, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    const std::string id = TextField(m_Data, "localPlayer");
    // operator[] adds a null value for a board not seen before, and the next step turns it into an
    // array: boards need no set-up before their first score.
    nlohmann::json& entries = m_Data["boards"][board];
    if (!entries.is_array())
        entries = nlohmann::json::array();
    nlohmann::json* own = nullptr;
    for (nlohmann::json& entry : entries)
        if (TextField(entry, "player") == id)
            own = &entry;
    // With 120 stored, a report of 90 or of 120 succeeds and changes nothing. Keeping the entry on
    // a tie also keeps its earlier time, which RankedBoard uses to order equal scores.
    if (own != nullptr && (*own)["score"].get<int64_t>() >= value)
        return true;
    const nlohmann::json entry = {
        {"player", id}, {"score", value}, {"formatted", std::to_string(value)}, {"time", m_Clock()}};
    if (own != nullptr)
        *own = entry;
    else
        entries.push_back(entry);
    return Save(error);
}

bool LocalGameCentre::ReportAchievement(const std::string& identifier, float percent, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    nlohmann::json* player = FindPlayer(TextField(m_Data, "localPlayer"));
    if (player == nullptr)
    {
        error = "the signed-in player is not in the file";
        return false;
    }
    nlohmann::json& achievements = (*player)["achievements"];
    if (!achievements.is_object())
        achievements = nlohmann::json::object();
    nlohmann::json& achievement = achievements[identifier];
    if (!achievement.is_object())
        achievement = {{"percent", 0.0}, {"hidden", false}};
    const auto stored = achievement.find("percent");
    // With 40 stored, a report of 25 succeeds and leaves 40.
    if (stored != achievement.end() && stored->is_number() && stored->get<float>() >= percent)
        return true;
    // Capped at the top only: a report of 130 is stored as 100. The "hidden" flag is left as it
    // is.
    achievement["percent"] = std::min(percent, 100.0f);
    return Save(error);
}

bool LocalGameCentre::ResetAchievements(std::string& error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    // The whole member goes, "hidden" flags included; LoadAchievements then finds an empty list.
    if (nlohmann::json* player = FindPlayer(TextField(m_Data, "localPlayer")))
        player->erase("achievements");
    return Save(error);
}

// The caller must hold m_Mutex, as this reads m_Data, calls the clock and may extend the player
// index through FindPlayer. An unknown board gives an empty list.
std::vector<LocalGameCentre::Score> LocalGameCentre::RankedBoard(const std::string& board, int timeScope,
                                                                 int playerScope) const
{
    std::vector<Score> scores;
    const auto entries = m_Data["boards"].find(board);
    if (entries == m_Data["boards"].end())
        return scores;
    const std::string localId = TextField(m_Data, "localPlayer");
    // The local player belongs to the circle too, so a friends-only board shows the player among
    // the friends.
    std::unordered_set<std::string> circle = {localId};
    if (const nlohmann::json* local = FindPlayer(localId))
        if (local->contains("friends"))
            for (const nlohmann::json& id : (*local)["friends"])
                if (id.is_string())
                    circle.insert(id.get<std::string>());
    const int64_t now = m_Clock();
    // The scopes are sliding windows, not calendar days: at 1700000000, kToday reaches back to
    // 1699913600 and kWeek to 1699395200. Any other value means all time.
    const int64_t since = timeScope == kToday ? now - 86400 : timeScope == kWeek ? now - 7 * 86400 : INT64_MIN;
    struct Ranked
    {
        Score score;
        int64_t time;
    };
    std::vector<Ranked> ranked;
    for (const nlohmann::json& entry : *entries)
    {
        Ranked item;
        item.score.playerId = TextField(entry, "player");
        const auto time = entry.find("time");
        // An entry without a usable time counts as made in 1970: with a present-day clock it
        // appears on the all-time board but not in the day's or week's.
        item.time = time != entry.end() && time->is_number_integer() ? time->get<int64_t>() : 0;
        if (item.time < since)
            continue;
        if (playerScope == kFriendsOnly && circle.count(item.score.playerId) == 0)
            continue;
        item.score.value = entry["score"].get<int64_t>();
        item.score.formatted = TextField(entry, "formatted");
        if (const nlohmann::json* player = FindPlayer(item.score.playerId))
            item.score.alias = TextField(*player, "alias");
        ranked.push_back(item);
    }
    // Higher scores come first, and among equal ones the earlier. Where the time is equal too, the
    // stable sort keeps the file's order, so the result does not vary between calls.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b)
                     { return a.score.value != b.score.value ? a.score.value > b.score.value : a.time < b.time; });
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        // Ranks are given after filtering, so they count only the entries within the scopes. Equal
        // scores do not share a rank: 120, 120, 90 become 1, 2, 3.
        ranked[i].score.rank = int(i) + 1;
        scores.push_back(ranked[i].score);
    }
    return scores;
}

bool LocalGameCentre::LoadScores(const std::string& board, int timeScope, int playerScope, int firstRank, int count,
                                 std::vector<Score>& scores, Score& local, std::string& error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Usable(error))
        return false;
    if (firstRank < 1 || count < 1)
    {
        error = "the range starts at rank 1 and holds at least one entry";
        return false;
    }
    scores.clear();
    local = Score();
    const std::string localId = TextField(m_Data, "localPlayer");
    const std::vector<Score> ranked = RankedBoard(board, timeScope, playerScope);
    for (const Score& score : ranked)
    {
        // The sum is made in 64 bits because firstRank + count may exceed an int, for instance
        // with a count of INT_MAX. A firstRank of 11 and a count of 10 select ranks 11 to 20. The
        // loop runs over the whole board, so local is found outside that range as well.
        if (score.rank >= firstRank && int64_t(score.rank) < int64_t(firstRank) + count)
            scores.push_back(score);
        // The player's best place, should the file list the player twice.
        if (score.playerId == localId && local.rank == 0)
            local = score;
    }
    return true;
}

// Does not ask Usable, so the board can be shown with nobody signed in. After a refused file
// m_Data is the empty service and the list is empty.
std::vector<LocalGameCentre::Score> LocalGameCentre::GetBoard(const std::string& board) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return RankedBoard(board, kAllTime, kGlobal);
}

} // namespace Mirel
