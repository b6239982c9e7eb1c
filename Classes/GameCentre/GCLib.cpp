/*
 * Puts a flat set of script calls (ints, floats and malloc'd strings) over a local game centre
 * that does its work in posted jobs. A call finds the module through gGameCentreState, checks its
 * result codes under the lock, marks the work pending and posts a job; the job asks the service
 * without the lock, then takes it to fill the tables and settle the code. Scripts poll that code
 * and read the tables by index. GCLib_Init has to come first, and the achievement definitions
 * should be in place before sign-in, because the sign-in announcement starts the loads that fill
 * them. The settings live beside the module in the shared state, so they outlast GCLib_Shutdown.
 */
#include "Classes/GameCentre/GCLib.h"

#include "Classes/GameCentre/GameCentreState.h"
#include "Classes/GameCentre/LocalGameCentre.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace Mirel
{

namespace
{

// The codes go out to the scripts as plain ints, so the numbers are part of the interface. A code
// starts at kResultNone and returns to it when acknowledged or when its data is freed.
enum Result
{
    kResultFailed = 0,
    kResultSuccess = 1,
    kResultPending = 2,
    kResultNone = 6
};

const char kRetryLine[] = "**GCLib** Want authentication, so trying to authenticate..";

// One definition added by the scripts. The identifier is theirs; hidden and progress hold defaults
// until the service's answer for the same identifier arrives.
struct AchievementInfo
{
    std::string identifier;
    int hidden = 0;
    float progress = 0.0f;
};

// Serves for the local player and for friends and score owners alike. underAge is filled for the
// local player only; the others are stored with 0.
struct PlayerInfo
{
    std::string playerId;
    std::string alias;
    int underAge = 0;
};

struct LeaderboardItem
{
    int32_t score = 0;
    int32_t rank = 0;
    std::string formattedScore;
    PlayerInfo player;
};

// The copy is malloc'd, so it is released with free and stays valid when the table it came from
// changes. The extra byte carries the terminator: a text of 5 characters takes 6 bytes. Null when
// the allocation fails.
char* CopyOut(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Guards every indexed read made on behalf of a script. With 3 entries the indexes 0 to 2 pass,
// while 3 and -1 are logged under the name of the call. The sign is tested first, so the cast to
// size_t sees no negative number.
template <class Table>
bool Inside(const Table& table, int index, const char* call)
{
    if (index >= 0 && size_t(index) < table.size())
        return true;
    ErrorString(std::string(call) + ": index " + std::to_string(index) + " is outside the table of " +
                std::to_string(table.size()));
    return false;
}

// The module. Entry points run on the scripts' thread; the service's answers
// run on its worker thread. Both hold m_Mutex while they read or write the
// result codes and the tables. Work handed to the service carries the
// generation of the data it fills: an answer that arrives after that data
// was freed (a sign-out, another player, a freed request) is dropped.
class GCLib : public GameCentreModule
{
public:
    explicit GCLib(const GameCentreState& state);
    ~GCLib() override;

    LocalGameCentre& Service() { return *m_Service; }

    // The pointer to member names which code to read, so one locked getter serves all eight of
    // them.
    int GetResult(int GCLib::*code)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return this->*code;
    }
    // Sets the code to none whatever it held. A job still in hand writes its own result over that
    // when it ends.
    void Acknowledge(int GCLib::*code)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        this->*code = kResultNone;
    }

    void AuthenticateUser()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        AuthenticateUserLocked();
    }
    void PlayerAuthenticationChanged();

    // Both sides have to agree: the service may already be signed in while
    // PlayerAuthenticationChanged has not yet run, and until then the answer is false.
    bool IsAuthenticated()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Service->IsAuthenticated() && eAuthenticationResult == kResultSuccess;
    }
    // Leaderboard items do not count here, since they are loaded on request and not at sign-in.
    bool IsAllPlayerDataLoaded()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return eLoadPlayerInfoResult == kResultSuccess && eLoadFriendsResult == kResultSuccess &&
               eLoadAchievementsResult == kResultSuccess;
    }

    void SubmitScore(int score, int leaderboard);
    void SubmitAchievement(int achievement, float progress);
    void ResetAllAchievements();
    void RequestLeaderboardItems(int leaderboard, int first, int count, int timeScope, int playerScope);
    void FreeRequestedLeaderboardItems()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FreeRequestedLeaderboardItemsLocked();
    }
    void ShowLeaderboard(int leaderboard);

    // The index returned is the handle the score calls take: the first definition gets 0, the next
    // 1. A null identifier is stored as an empty one, so later indexes keep their places.
    // Duplicates are not looked for and get an index each.
    int AddLeaderboardDefinition(const char* identifier)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Leaderboards.push_back(identifier != nullptr ? identifier : "");
        return int(m_Leaderboards.size()) - 1;
    }
    // A definition added after the achievements have been loaded keeps progress 0 until the next
    // load or a successful submit.
    int AddAchievementDefinition(const char* identifier)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        AchievementInfo info;
        info.identifier = identifier != nullptr ? identifier : "";
        m_Achievements.push_back(info);
        return int(m_Achievements.size()) - 1;
    }

    // Readers of the tables, under the lock.
    template <class Reader>
    auto Read(Reader reader)
    {
        // The reader runs with the lock held and must not call a method that takes it again, as
        // std::mutex is not recursive. The plain auto return type hands back a value, so no
        // reference into the tables outlives the lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return reader(*this);
    }

    // The codes and tables are public so that the entry points can name them by pointer to member
    // or reach them inside Read; touching them without the lock would race with the worker.
    int eAuthenticationResult = kResultNone;
    int eLoadPlayerInfoResult = kResultNone;
    int eLoadAchievementsResult = kResultNone;
    int eLoadFriendsResult = kResultNone;
    int eSubmitScoreResult = kResultNone;
    int eRequestLeaderboardResult = kResultNone;
    int eSubmitAchievementResult = kResultNone;
    int eResetAllAchievementsResult = kResultNone;
    // Set by the first request to authenticate and not cleared for the life of the instance. It
    // decides whether a sign-out is accepted or answered with a new attempt.
    bool wantAuthentication = false;

    std::vector<std::string> m_Leaderboards;
    // Entries are only appended while the service runs, so an index held by a posted job stays
    // good. The table is emptied in the destructor alone, after the worker has stopped.
    std::vector<AchievementInfo> m_Achievements;
    // Tells whether m_LocalPlayer holds a record; an empty playerId is not used as the sign.
    bool m_HasLocalPlayer = false;
    PlayerInfo m_LocalPlayer;
    std::vector<PlayerInfo> m_Friends;
    std::vector<LeaderboardItem> m_Items;
    // The local player's own line on the requested board, kept apart from m_Items because it is
    // answered even if the requested range leaves that player out.
    LeaderboardItem m_LocalItem;

private:
    // The methods ending in Locked expect the caller to hold m_Mutex and do not take it
    // themselves, which lets them call one another.
    void AuthenticateUserLocked();
    void LoadPlayerDataLocked();
    void FreePlayerDataLocked();
    void FreeRequestedLeaderboardItemsLocked();

    std::mutex m_Mutex;
    // Raised whenever the player's data or the requested items are freed.
    unsigned m_PlayerGeneration = 0;
    // Separate from the player's generation, so that freeing the items drops a score request in
    // flight without dropping the player's loads.
    unsigned m_ItemsGeneration = 0;
    std::unique_ptr<LocalGameCentre> m_Service;
};

GCLib::GCLib(const GameCentreState& state)
    : m_Service(new LocalGameCentre(state.file, state.delay,
                                    state.frameTime ? LocalGameCentre::kSteppedTime : LocalGameCentre::kRealTime,
                                    state.frameSeconds))
{
    // The observer captures this and uses m_Service, so it is set only once the service exists,
    // and the destructor clears it before anything is torn down.
    m_Service->SetAuthenticationObserver([this] { PlayerAuthenticationChanged(); });
}

// The service stops first (its worker is joined, nothing more arrives),
// then the tables go.
GCLib::~GCLib()
{
    // The work in hand reaches the service through m_Service: the worker
    // stops while the pointer still holds.
    m_Service->SetAuthenticationObserver(nullptr);
    // Called without m_Mutex: a posted job ends by taking that lock, and joining the worker while
    // holding it would wait for ever.
    m_Service->Stop();
    m_Service.reset();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Leaderboards.clear();
    if (!m_Achievements.empty())
    {
        m_Achievements.clear();
        eLoadAchievementsResult = kResultNone;
    }
    // Works after the service is gone, because it touches only the module's own fields.
    FreePlayerDataLocked();
    eAuthenticationResult = kResultNone;
}

// Starts a sign-in unless one has succeeded or is under way. From none or failed it goes to
// pending, so a failed attempt can be repeated simply by asking again.
void GCLib::AuthenticateUserLocked()
{
    wantAuthentication = true;
    if (eAuthenticationResult == kResultSuccess || eAuthenticationResult == kResultPending)
        return;
    // Marked before the job is posted, so a second call made in the meantime returns above and
    // posts nothing.
    eAuthenticationResult = kResultPending;
    // A player already signed in is settled by the service's announcement.
    if (m_Service->IsAuthenticated())
        return;
    m_Service->Post(
        [this]
        {
            std::string error;
            // Success is not recorded here. The service's announcement leads to
            // PlayerAuthenticationChanged, which sets the code and starts the loads; only a
            // failure has to be written by this job.
            if (m_Service->Authenticate(error))
                return;
            std::lock_guard<std::mutex> lock(m_Mutex);
            eAuthenticationResult = kResultFailed;
        });
}

// Runs on the service's announcement and sorts it into cases: signed in, signed out with no
// sign-in ever asked for, and signed out although one is wanted. In the last case an attempt
// already pending is left to finish by itself.
void GCLib::PlayerAuthenticationChanged()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Service->IsAuthenticated())
    {
        const LocalGameCentre::Player player = m_Service->GetLocalPlayer();
        // Only a different player causes the old data to be freed. For the same player the
        // generation stays, so loads already in flight still count. The freeing comes before
        // LoadPlayerDataLocked, which captures the raised generation for its jobs.
        if (m_HasLocalPlayer && m_LocalPlayer.playerId != player.id)
            FreePlayerDataLocked();
        eAuthenticationResult = kResultSuccess;
        LoadPlayerDataLocked();
    }
    else if (!wantAuthentication)
    {
        FreePlayerDataLocked();
        eAuthenticationResult = kResultNone;
    }
    else if (eAuthenticationResult != kResultPending)
    {
        FreePlayerDataLocked();
        // Needed before the retry: AuthenticateUserLocked returns at once on success, so the code
        // goes from success to none and from there to pending.
        eAuthenticationResult = kResultNone;
        PrintConsoleLevel0("%s\n", kRetryLine);
        AuthenticateUserLocked();
    }
}

// Fills the player's record at once and posts up to two jobs, for achievements and for friends.
// Each of the three has its own result code, so one may fail while the others succeed.
void GCLib::LoadPlayerDataLocked()
{
    if (eAuthenticationResult != kResultSuccess)
        return;
    // Copied into the jobs by value. If it is 3 here and a sign-out raises the member to 4, the
    // answers no longer match and are thrown away.
    const unsigned generation = m_PlayerGeneration;

    // The player's own information is at hand at once.
    if (eLoadPlayerInfoResult != kResultSuccess && eLoadPlayerInfoResult != kResultPending)
    {
        const LocalGameCentre::Player player = m_Service->GetLocalPlayer();
        m_LocalPlayer.playerId = player.id;
        m_LocalPlayer.alias = player.alias;
        m_LocalPlayer.underAge = player.underAge ? 1 : 0;
        m_HasLocalPlayer = true;
        eLoadPlayerInfoResult = kResultSuccess;
    }

    // Asked for again on every sign-in announcement, unlike the player's record and the friends,
    // which are skipped when loaded or pending.
    eLoadAchievementsResult = kResultPending;
    m_Service->Post(
        [this, generation]
        {
            std::vector<LocalGameCentre::Achievement> loaded;
            std::string error;
            // The service is called before the lock is taken, so scripts can go on polling during
            // a slow load.
            const bool done = m_Service->LoadAchievements(loaded, error);
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (generation != m_PlayerGeneration)
                return;
            if (!done)
            {
                eLoadAchievementsResult = kResultFailed;
                return;
            }
            // Matches by identifier, since the service's order need not be that of the
            // definitions. With definitions "win" and "race" and an answer of "race" at 50, only
            // the second changes. Achievements without a definition are passed over, and of two
            // definitions with the same identifier the break leaves the second untouched.
            for (const LocalGameCentre::Achievement& achievement : loaded)
                for (AchievementInfo& definition : m_Achievements)
                    if (definition.identifier == achievement.identifier)
                    {
                        definition.hidden = achievement.hidden ? 1 : 0;
                        definition.progress = achievement.percent;
                        break;
                    }
            eLoadAchievementsResult = kResultSuccess;
        });

    // A failed load passes this test, so the next announcement tries again.
    if (eLoadFriendsResult != kResultSuccess && eLoadFriendsResult != kResultPending)
    {
        eLoadFriendsResult = kResultPending;
        m_Service->Post(
            [this, generation]
            {
                std::vector<LocalGameCentre::Player> friends;
                std::string error;
                const bool done = m_Service->LoadFriends(friends, error);
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (generation != m_PlayerGeneration)
                    return;
                if (!done)
                {
                    eLoadFriendsResult = kResultFailed;
                    return;
                }
                // Replaces the list and does not add to it, so a repeated load leaves no doubled
                // friends.
                m_Friends.clear();
                for (const LocalGameCentre::Player& mate : friends)
                    m_Friends.push_back(PlayerInfo{mate.id, mate.alias, 0});
                eLoadFriendsResult = kResultSuccess;
            });
    }
}

// Forgets everything tied to the signed-in player, the requested items included. The achievement
// definitions stay, as the scripts still hold their indexes.
void GCLib::FreePlayerDataLocked()
{
    ++m_PlayerGeneration;
    FreeRequestedLeaderboardItemsLocked();
    if (m_HasLocalPlayer || eLoadPlayerInfoResult != kResultNone)
    {
        m_HasLocalPlayer = false;
        m_LocalPlayer = PlayerInfo();
        eLoadPlayerInfoResult = kResultNone;
    }
    m_Friends.clear();
    if (eLoadFriendsResult != kResultNone)
        eLoadFriendsResult = kResultNone;
}

// Also cancels a request in flight: the raised generation makes its answer stale, and the code set
// to none lets a new request be made at once.
void GCLib::FreeRequestedLeaderboardItemsLocked()
{
    ++m_ItemsGeneration;
    m_Items.clear();
    m_LocalItem = LeaderboardItem();
    eRequestLeaderboardResult = kResultNone;
}

// A score reported while another is pending is sent too: both reach the
// service, and the result code tells of the one that finished last.
void GCLib::SubmitScore(int score, int leaderboard)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A refused score leaves the result code as it was, so a script sees no pending state for it.
    if (eAuthenticationResult != kResultSuccess || leaderboard < 0 || size_t(leaderboard) >= m_Leaderboards.size())
        return;
    eSubmitScoreResult = kResultPending;
    // Copied under the lock, because the job runs later and must not read the table without it.
    const std::string board = m_Leaderboards[size_t(leaderboard)];
    m_Service->Post(
        [this, board, score]
        {
            std::string error;
            const bool done = m_Service->ReportScore(board, int64_t(score), error);
            std::lock_guard<std::mutex> lock(m_Mutex);
            // No generation is compared: the outcome is written even if the player has signed out
            // since, as it fills no player data.
            eSubmitScoreResult = done ? kResultSuccess : kResultFailed;
        });
}

// Stricter than SubmitScore: the achievements must have been loaded, and a submit is refused while
// another is pending.
void GCLib::SubmitAchievement(int achievement, float progress)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (eAuthenticationResult != kResultSuccess || eLoadAchievementsResult != kResultSuccess ||
        eSubmitAchievementResult == kResultPending || achievement < 0 || size_t(achievement) >= m_Achievements.size())
        return;
    eSubmitAchievementResult = kResultPending;
    const std::string identifier = m_Achievements[size_t(achievement)].identifier;
    m_Service->Post(
        [this, identifier, achievement, progress]
        {
            std::string error;
            const bool done = m_Service->ReportAchievement(identifier, progress, error);
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!done)
            {
                eSubmitAchievementResult = kResultFailed;
                return;
            }
            // The table takes the progress sent only once the service has accepted it, so a failed
            // report leaves the old value. No reload is needed to see the new one.
            m_Achievements[size_t(achievement)].progress = progress;
            eSubmitAchievementResult = kResultSuccess;
        });
}

// Identifiers and hidden flags survive a reset; only progress goes back to 0, and only after the
// service has done its part.
void GCLib::ResetAllAchievements()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (eAuthenticationResult != kResultSuccess || eLoadAchievementsResult != kResultSuccess)
        return;
    eResetAllAchievementsResult = kResultPending;
    m_Service->Post(
        [this]
        {
            std::string error;
            const bool done = m_Service->ResetAchievements(error);
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (done)
                for (AchievementInfo& definition : m_Achievements)
                    definition.progress = 0.0f;
            eResetAllAchievementsResult = done ? kResultSuccess : kResultFailed;
        });
}

// One request at a time: a call made while another is pending is ignored.
// GCLib_FreeRequestedLeaderboardItems clears the way for a new one.
void GCLib::RequestLeaderboardItems(int leaderboard, int first, int count, int timeScope, int playerScope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (eAuthenticationResult != kResultSuccess || eRequestLeaderboardResult == kResultPending || leaderboard < 0 ||
        size_t(leaderboard) >= m_Leaderboards.size())
        return;
    eRequestLeaderboardResult = kResultPending;
    // The service counts ranks from 1; a range it cannot take is a query
    // that cannot be made.
    if (first < 0 || count < 1 || first > INT32_MAX - 1)
    {
        // Pending and failed are both set under the same lock, so a script sees only the failure.
        eRequestLeaderboardResult = kResultFailed;
        return;
    }
    const std::string board = m_Leaderboards[size_t(leaderboard)];
    // The items' generation is enough here, because freeing the player's data raises it too.
    const unsigned generation = m_ItemsGeneration;
    m_Service->Post(
        [this, board, first, count, timeScope, playerScope, generation]
        {
            std::vector<LocalGameCentre::Score> scores;
            LocalGameCentre::Score local;
            std::string error;
            // Scripts count from 0 and the service from 1, so first 0 with count 10 asks for ten
            // entries from rank 1. The highest first let through, INT32_MAX - 1, becomes INT32_MAX
            // without overflowing.
            const bool done =
                m_Service->LoadScores(board, timeScope, playerScope, first + 1, count, scores, local, error);
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (generation != m_ItemsGeneration)
                return;
            if (!done)
            {
                // Items from an earlier request stay in the table, as it is cleared only when a
                // new answer has succeeded.
                eRequestLeaderboardResult = kResultFailed;
                return;
            }
            // A score without a formatted text is shown as "0", so scripts do not get an empty
            // string.
            const auto formatted = [](const std::string& text) { return text.empty() ? std::string("0") : text; };
            m_LocalItem = LeaderboardItem();
            // Scripts take 32-bit scores, so only the low half of the value is kept: 4294967301
            // arrives as 5 and 3000000000 as -1294967296. The formatted text is not affected.
            m_LocalItem.score = int32_t(uint32_t(uint64_t(local.value)));
            m_LocalItem.formattedScore = formatted(local.formatted);
            m_LocalItem.rank = local.rank;
            m_Items.clear();
            for (const LocalGameCentre::Score& score : scores)
            {
                LeaderboardItem item;
                item.score = int32_t(uint32_t(uint64_t(score.value)));
                item.rank = score.rank;
                item.formattedScore = formatted(score.formatted);
                item.player = PlayerInfo{score.playerId, score.alias, 0};
                m_Items.push_back(item);
            }
            // Set last and under the same lock as the tables, so a script that reads success finds
            // the items complete.
            eRequestLeaderboardResult = kResultSuccess;
        });
}

void GCLib::ShowLeaderboard(int leaderboard)
{
    // The name is copied out and the lock released before the service and the presenter are
    // called; a presenter that led back into an entry point would otherwise block on the lock.
    std::string board;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Unlike the submit calls, a bad index is logged here, and no sign-in is required.
        if (!Inside(m_Leaderboards, leaderboard, "GCLib_ShowLeaderboard"))
            return;
        board = m_Leaderboards[size_t(leaderboard)];
    }
    const std::function<void(const GameCentreBoardView&)>& presenter = gGameCentreState->presenter;
    if (!presenter)
        return;
    GameCentreBoardView view;
    view.title = "Game Centre: " + board;
    // A line reads like "1. Mole  250". The player's identifier stands in for an empty alias, and
    // "0" for an empty score.
    for (const LocalGameCentre::Score& score : m_Service->GetBoard(board))
        view.lines.push_back(std::to_string(score.rank) + ". " + (score.alias.empty() ? score.playerId : score.alias) +
                             "  " + (score.formatted.empty() ? std::string("0") : score.formatted));
    if (view.lines.empty())
        view.lines.push_back("No scores yet");
    presenter(view);
}

// ---- module state: the entry points run on the scripts' thread ----

GCLib* Module()
{
    // The cast holds because GCLib_Init stores a GCLib here. The pointer is null without an
    // instance, which is why callers test it first.
    return static_cast<GCLib*>(gGameCentreState->module.get());
}

// ---- entry points: before GCLib_Init and after GCLib_Shutdown there is no
// instance, and every call answers 0, null or "none" ----

void GCLib_Init()
{
    GameCentreState& state = *gGameCentreState;
    // The old instance has to be gone, its worker joined, before the new one starts on the file; a
    // single reset with new would build the second while the first still ran. The definitions go
    // with the old instance and have to be added again.
    state.module.reset();
    state.module.reset(new GCLib(state));
}
void GCLib_Shutdown()
{
    gGameCentreState->module.reset();
}
int GCLib_CheckSupported()
{
    GameCentreState& state = *gGameCentreState;
    // A negative value means not yet decided. The first call settles the answer from the file
    // setting, and later calls return it without looking at the path again. No instance is needed.
    if (state.supported < 0)
        state.supported = state.file.empty() ? 0 : 1;
    return state.supported;
}
// Shared by the result getters: without an instance they answer none, not failed, so a polling
// script takes it that nothing was started.
int Result(int GCLib::*code)
{
    return Module() ? Module()->GetResult(code) : kResultNone;
}
void Acknowledge(int GCLib::*code)
{
    if (Module())
        Module()->Acknowledge(code);
}
int GCLib_GetAuthenticationResult()
{
    return Result(&GCLib::eAuthenticationResult);
}
void GCLib_AuthenticateUser()
{
    if (Module())
        Module()->AuthenticateUser();
}
int GCLib_IsAuthenticated()
{
    return Module() && Module()->IsAuthenticated() ? 1 : 0;
}
int GCLib_IsLocalPlayerLoaded()
{
    return Result(&GCLib::eLoadPlayerInfoResult) == kResultSuccess ? 1 : 0;
}

// The local player's record, asked only while it is loaded.
template <class Field>
auto LocalPlayerField(Field field, const char* call) -> decltype(field(PlayerInfo()))
{
    // The field's type is value-initialised here: null for a string, 0 for a number.
    if (!Module())
        return decltype(field(PlayerInfo()))();
    return Module()->Read(
        [&](GCLib& module)
        {
            if (!module.m_HasLocalPlayer)
            {
                ErrorString(std::string(call) + ": the local player is not loaded");
                // Spelled with the same type as the return below, since a lambda's deduced result
                // needs all its returns to agree.
                return decltype(field(PlayerInfo()))();
            }
            // Runs under the lock, so the string getters make their copy before the worker can
            // change the record.
            return field(module.m_LocalPlayer);
        });
}
char* GCLib_GetLocalPlayerPlayerID()
{
    return LocalPlayerField([](const PlayerInfo& p) { return CopyOut(p.playerId); }, "GCLib_GetLocalPlayerPlayerID");
}
char* GCLib_GetLocalPlayerAlias()
{
    return LocalPlayerField([](const PlayerInfo& p) { return CopyOut(p.alias); }, "GCLib_GetLocalPlayerAlias");
}
int GCLib_GetLocalPlayerUnderAge()
{
    return LocalPlayerField([](const PlayerInfo& p) { return p.underAge; }, "GCLib_GetLocalPlayerUnderAge");
}
void GCLib_SubmitScore(int score, int leaderboard)
{
    if (Module())
        Module()->SubmitScore(score, leaderboard);
}
int GCLib_GetSubmitScoreResult()
{
    return Result(&GCLib::eSubmitScoreResult);
}
void GCLib_AcknowledgeSubmitScoreResult()
{
    Acknowledge(&GCLib::eSubmitScoreResult);
}
void GCLib_RequestLeaderboardItems(int leaderboard, int first, int count, int timeScope, int playerScope)
{
    if (Module())
        Module()->RequestLeaderboardItems(leaderboard, first, count, timeScope, playerScope);
}
void GCLib_FreeRequestedLeaderboardItems()
{
    if (Module())
        Module()->FreeRequestedLeaderboardItems();
}
// Each call takes the lock anew, so the count may be out of date by the time an item is read; the
// index is therefore checked again in ItemField.
int GCLib_GetNumRequestedLeaderboardItems()
{
    return Module() ? Module()->Read([](GCLib& module) { return int(module.m_Items.size()); }) : 0;
}

// An item's field; 0 or null, logged, for an index outside the items.
template <class Field>
auto ItemField(int item, Field field, const char* call) -> decltype(field(LeaderboardItem()))
{
    if (!Module())
        return decltype(field(LeaderboardItem()))();
    return Module()->Read(
        [&](GCLib& module)
        {
            if (!Inside(module.m_Items, item, call))
                return decltype(field(LeaderboardItem()))();
            return field(module.m_Items[size_t(item)]);
        });
}
int GCLib_GetLeaderboardItemScore(int item)
{
    return ItemField(
        item, [](const LeaderboardItem& i) { return i.score; }, "GCLib_GetLeaderboardItemScore");
}
int GCLib_GetLeaderboardItemRank(int item)
{
    return ItemField(
        item, [](const LeaderboardItem& i) { return i.rank; }, "GCLib_GetLeaderboardItemRank");
}
char* GCLib_GetLeaderboardItemFormattedScore(int item)
{
    return ItemField(
        item, [](const LeaderboardItem& i) { return CopyOut(i.formattedScore); },
        "GCLib_GetLeaderboardItemFormattedScore");
}
char* GCLib_GetLeaderboardItemPlayerID(int item)
{
    return ItemField(
        item, [](const LeaderboardItem& i) { return CopyOut(i.player.playerId); }, "GCLib_GetLeaderboardItemPlayerID");
}
char* GCLib_GetLeaderboardItemPlayerAlias(int item)
{
    return ItemField(
        item, [](const LeaderboardItem& i) { return CopyOut(i.player.alias); }, "GCLib_GetLeaderboardItemPlayerAlias");
}
int GCLib_GetLeaderboardItemLocalPlayerScore()
{
    return Module() ? Module()->Read([](GCLib& module) { return module.m_LocalItem.score; }) : 0;
}
int GCLib_GetLeaderboardItemLocalPlayerRank()
{
    return Module() ? Module()->Read([](GCLib& module) { return module.m_LocalItem.rank; }) : 0;
}
char* GCLib_GetLeaderboardItemLocalPlayerFormattedScore()
{
    if (!Module())
        return nullptr;
    return Module()->Read(
        [](GCLib& module) -> char*
        {
            // While a newer request is pending or has failed, m_LocalItem may still hold the
            // earlier answer; null is returned then. The lambda names its return type because
            // nullptr and char* would not deduce to one.
            if (module.eRequestLeaderboardResult != kResultSuccess)
                return nullptr;
            return CopyOut(module.m_LocalItem.formattedScore);
        });
}
int GCLib_GetRequestLeaderboardItemsResult()
{
    return Result(&GCLib::eRequestLeaderboardResult);
}
// The items stay readable afterwards, but the local player's formatted score needs the success
// code, so a script reads that before acknowledging.
void GCLib_AcknowledgeRequestLeaderboardResult()
{
    Acknowledge(&GCLib::eRequestLeaderboardResult);
}
int GCLib_AddLeaderboardDefinition(const char* identifier)
{
    return Module() ? Module()->AddLeaderboardDefinition(identifier) : 0;
}
int GCLib_GetLeaderboardDefinitionCount()
{
    return Module() ? Module()->Read([](GCLib& module) { return int(module.m_Leaderboards.size()); }) : 0;
}
int GCLib_AddAchievementDefinition(const char* identifier)
{
    return Module() ? Module()->AddAchievementDefinition(identifier) : 0;
}
int GCLib_GetAchievementDefinitionCount()
{
    return Module() ? Module()->Read([](GCLib& module) { return int(module.m_Achievements.size()); }) : 0;
}
void GCLib_SubmitAchievement(int achievement, float progress)
{
    if (Module())
        Module()->SubmitAchievement(achievement, progress);
}

// Takes the index that GCLib_AddAchievementDefinition returned. Definitions are readable before
// sign-in, then with hidden and progress at 0.
template <class Field>
auto AchievementField(int achievement, Field field, const char* call) -> decltype(field(AchievementInfo()))
{
    if (!Module())
        return decltype(field(AchievementInfo()))();
    return Module()->Read(
        [&](GCLib& module)
        {
            if (!Inside(module.m_Achievements, achievement, call))
                return decltype(field(AchievementInfo()))();
            return field(module.m_Achievements[size_t(achievement)]);
        });
}
char* GCLib_GetAchievementIdentifier(int achievement)
{
    return AchievementField(
        achievement, [](const AchievementInfo& a) { return CopyOut(a.identifier); }, "GCLib_GetAchievementIdentifier");
}
int GCLib_GetAchievementHidden(int achievement)
{
    return AchievementField(
        achievement, [](const AchievementInfo& a) { return a.hidden; }, "GCLib_GetAchievementHidden");
}
float GCLib_GetAchievementProgress(int achievement)
{
    return AchievementField(
        achievement, [](const AchievementInfo& a) { return a.progress; }, "GCLib_GetAchievementProgress");
}
void GCLib_ResetAllAchievements()
{
    if (Module())
        Module()->ResetAllAchievements();
}
int GCLib_GetSubmitAchievementResult()
{
    return Result(&GCLib::eSubmitAchievementResult);
}
void GCLib_AcknowledgeSubmitAchievementResult()
{
    Acknowledge(&GCLib::eSubmitAchievementResult);
}
int GCLib_GetResetAllAchievementsResult()
{
    return Result(&GCLib::eResetAllAchievementsResult);
}
void GCLib_AcknowledgeResetAllAchievementsResult()
{
    Acknowledge(&GCLib::eResetAllAchievementsResult);
}
int GCLib_GetFriendCount()
{
    return Module() ? Module()->Read([](GCLib& module) { return int(module.m_Friends.size()); }) : 0;
}

// A friend's index is only a position in the last loaded list and may mean someone else after a
// reload; the player ID is what identifies the friend.
template <class Field>
auto FriendField(int index, Field field, const char* call) -> decltype(field(PlayerInfo()))
{
    if (!Module())
        return decltype(field(PlayerInfo()))();
    return Module()->Read(
        [&](GCLib& module)
        {
            if (!Inside(module.m_Friends, index, call))
                return decltype(field(PlayerInfo()))();
            return field(module.m_Friends[size_t(index)]);
        });
}
char* GCLib_GetFriendAlias(int index)
{
    return FriendField(
        index, [](const PlayerInfo& p) { return CopyOut(p.alias); }, "GCLib_GetFriendAlias");
}
char* GCLib_GetFriendPlayerID(int index)
{
    return FriendField(
        index, [](const PlayerInfo& p) { return CopyOut(p.playerId); }, "GCLib_GetFriendPlayerID");
}
int GCLib_IsAllPlayerDataLoaded()
{
    return Module() && Module()->IsAllPlayerDataLoaded() ? 1 : 0;
}
void GCLib_ShowLeaderboard(int leaderboard)
{
    if (Module())
        Module()->ShowLeaderboard(leaderboard);
}

// The cast drops the function's signature, so whoever calls the entry has to cast it back to the
// right one; a call through another type is undefined.
template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

} // namespace

// Read by GCLib_Init and by the first GCLib_CheckSupported, so it is to be set before either.
void SetGameCentreFile(const std::string& path)
{
    gGameCentreState->file = path;
}

// The reference is to the setting itself and so shows a later SetGameCentreFile.
const std::string& GetGameCentreFile()
{
    return gGameCentreState->file;
}

void SetGameCentreDelay(std::chrono::milliseconds delay)
{
    gGameCentreState->delay = delay;
}

// Has two effects: the next GCLib built picks its clock by it, and AdvanceGameCentre does nothing
// while it is off.
void SetGameCentreFrameTime(bool frameTime)
{
    gGameCentreState->frameTime = frameTime;
}

void AdvanceGameCentre(double seconds)
{
    GameCentreState& state = *gGameCentreState;
    if (!state.frameTime)
        return;
    // Stored even without an instance, so that one created later starts from the current time. The
    // value replaces the old one and is not added to it: it is a point in time, not a step.
    state.frameSeconds = seconds;
    if (Module())
        Module()->Service().AdvanceTo(seconds);
}

std::string GameCentreLaunchLine()
{
    const std::string& file = gGameCentreState->file;
    if (file.empty())
        return "Game centre: no service on this system (no game_centre_file setting)";
    return "Game centre: the local game centre, players, scores and achievements in '" + file + "'";
}

// Looked up anew at each GCLib_ShowLeaderboard. An empty function turns that call into one that
// shows nothing.
void SetGameCentreViewPresenter(std::function<void(const GameCentreBoardView&)> presenter)
{
    gGameCentreState->presenter = std::move(presenter);
}

// The module owns the service, so the pointer is good only until GCLib_Shutdown or the next
// GCLib_Init. Null without an instance.
LocalGameCentre* GetLocalGameCentre()
{
    return Module() ? &Module()->Service() : nullptr;
}

LayerState<GameCentreState> gGameCentreState("game centre");

void InstallGameCentre()
{
    gGameCentreState.Install();
}

void CleanupGameCentre()
{
    gGameCentreState.Cleanup();
}

// The string is the name an entry is found by, and the compiler does not check it against the
// function beside it; a new entry point needs its line here with the two in step.
void RegisterGameCentreEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "GCLib_Init", &GCLib_Init);
    Enter(registry, "GCLib_Shutdown", &GCLib_Shutdown);
    Enter(registry, "GCLib_CheckSupported", &GCLib_CheckSupported);
    Enter(registry, "GCLib_GetAuthenticationResult", &GCLib_GetAuthenticationResult);
    Enter(registry, "GCLib_AuthenticateUser", &GCLib_AuthenticateUser);
    Enter(registry, "GCLib_IsAuthenticated", &GCLib_IsAuthenticated);
    Enter(registry, "GCLib_GetLocalPlayerPlayerID", &GCLib_GetLocalPlayerPlayerID);
    Enter(registry, "GCLib_IsLocalPlayerLoaded", &GCLib_IsLocalPlayerLoaded);
    Enter(registry, "GCLib_GetLocalPlayerAlias", &GCLib_GetLocalPlayerAlias);
    Enter(registry, "GCLib_GetLocalPlayerUnderAge", &GCLib_GetLocalPlayerUnderAge);
    Enter(registry, "GCLib_SubmitScore", &GCLib_SubmitScore);
    Enter(registry, "GCLib_GetSubmitScoreResult", &GCLib_GetSubmitScoreResult);
    Enter(registry, "GCLib_AcknowledgeSubmitScoreResult", &GCLib_AcknowledgeSubmitScoreResult);
    Enter(registry, "GCLib_RequestLeaderboardItems", &GCLib_RequestLeaderboardItems);
    Enter(registry, "GCLib_FreeRequestedLeaderboardItems", &GCLib_FreeRequestedLeaderboardItems);
    Enter(registry, "GCLib_GetNumRequestedLeaderboardItems", &GCLib_GetNumRequestedLeaderboardItems);
    Enter(registry, "GCLib_GetLeaderboardItemScore", &GCLib_GetLeaderboardItemScore);
    Enter(registry, "GCLib_GetLeaderboardItemRank", &GCLib_GetLeaderboardItemRank);
    Enter(registry, "GCLib_GetLeaderboardItemFormattedScore", &GCLib_GetLeaderboardItemFormattedScore);
    Enter(registry, "GCLib_GetLeaderboardItemPlayerID", &GCLib_GetLeaderboardItemPlayerID);
    Enter(registry, "GCLib_GetLeaderboardItemPlayerAlias", &GCLib_GetLeaderboardItemPlayerAlias);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerScore", &GCLib_GetLeaderboardItemLocalPlayerScore);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerRank", &GCLib_GetLeaderboardItemLocalPlayerRank);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerFormattedScore",
          &GCLib_GetLeaderboardItemLocalPlayerFormattedScore);
    Enter(registry, "GCLib_GetRequestLeaderboardItemsResult", &GCLib_GetRequestLeaderboardItemsResult);
    Enter(registry, "GCLib_AcknowledgeRequestLeaderboardResult", &GCLib_AcknowledgeRequestLeaderboardResult);
    Enter(registry, "GCLib_AddLeaderboardDefinition", &GCLib_AddLeaderboardDefinition);
    Enter(registry, "GCLib_GetLeaderboardDefinitionCount", &GCLib_GetLeaderboardDefinitionCount);
    Enter(registry, "GCLib_AddAchievementDefinition", &GCLib_AddAchievementDefinition);
    Enter(registry, "GCLib_GetAchievementDefinitionCount", &GCLib_GetAchievementDefinitionCount);
    Enter(registry, "GCLib_SubmitAchievement", &GCLib_SubmitAchievement);
    Enter(registry, "GCLib_GetAchievementIdentifier", &GCLib_GetAchievementIdentifier);
    Enter(registry, "GCLib_GetAchievementHidden", &GCLib_GetAchievementHidden);
    Enter(registry, "GCLib_GetAchievementProgress", &GCLib_GetAchievementProgress);
    Enter(registry, "GCLib_ResetAllAchievements", &GCLib_ResetAllAchievements);
    Enter(registry, "GCLib_GetSubmitAchievementResult", &GCLib_GetSubmitAchievementResult);
    Enter(registry, "GCLib_AcknowledgeSubmitAchievementResult", &GCLib_AcknowledgeSubmitAchievementResult);
    Enter(registry, "GCLib_GetResetAllAchievementsResult", &GCLib_GetResetAllAchievementsResult);
    Enter(registry, "GCLib_AcknowledgeResetAllAchievementsResult", &GCLib_AcknowledgeResetAllAchievementsResult);
    Enter(registry, "GCLib_GetFriendCount", &GCLib_GetFriendCount);
    Enter(registry, "GCLib_GetFriendAlias", &GCLib_GetFriendAlias);
    Enter(registry, "GCLib_GetFriendPlayerID", &GCLib_GetFriendPlayerID);
    Enter(registry, "GCLib_IsAllPlayerDataLoaded", &GCLib_IsAllPlayerDataLoaded);
    Enter(registry, "GCLib_ShowLeaderboard", &GCLib_ShowLeaderboard);
}

} // namespace Mirel
