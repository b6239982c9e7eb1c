/*
 * Answers the game's form posts: accounts, games played in turns, opponent search, polls and
 * pushes. Server checks its options, opens the store through Impl and sets the HTTP routes; a post
 * then reaches Impl::Handle, which finds the handler by path, parses the form and turns exceptions
 * into a status and a refusal body. A handler typically checks the form's shape, the signature,
 * the field values and the player, in that order, before it acts on the store. Games, players and
 * pushes live in the store; the table of handlers is filled once, in Impl's constructor.
 */
#include "tools/gameserver/GameServer.h"

#include "tools/gameserver/FaultSwitch.h"
#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/GameServer.Address.h"
#include "tools/gameserver/GameServer.Lookup.h"
#include "tools/gameserver/GameServer.Scores.h"
#include "tools/gameserver/GameServer.Social.h"
#include "tools/gameserver/HttpServing.h"
#include "tools/gameserver/RequestProof.h"
#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/Store.h"
#include "tools/gameserver/WireFormat.h"

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace GameServer
{

namespace
{

// The refusal codes (status 0, the code on line 2) of the wire format.
constexpr int kLoginRefused = WireFormat::RefusalLoginRefused;
constexpr int kUnknownPlayer = WireFormat::RefusalUnknownPlayer;
constexpr int kMissingGame = WireFormat::RefusalNotFound;
constexpr int kBadSignature = WireFormat::RefusalBadSignature;
constexpr int kNameTaken = WireFormat::RefusalNameTaken;
constexpr int kNotYourGame = WireFormat::RefusalNotYourGame;
constexpr int kOpponentFull = WireFormat::RefusalOpponentFull;
constexpr int kTurnKnown = WireFormat::RefusalTurnKnown;
constexpr int kNameSuggestions = WireFormat::RefusalNameSuggestions;
// Sent with HTTP status 400 by the parsers and shape checks; Handle also uses it as the code for
// an unknown path, an oversized body and an internal error.
constexpr int kMalformed = WireFormat::RefusalMalformed;
constexpr int kNoOpponent = WireFormat::RefusalNoOpponent;
constexpr int kNotYourTurn = WireFormat::RefusalNotYourTurn;
// The answer to a searcher who found nobody waiting and now waits in the queue: not a failure of
// the request.
constexpr int kSearchQueued = WireFormat::RefusalSearchQueued;
constexpr int kStorageFailed = WireFormat::RefusalStorageFailed;
constexpr int kTooManyInvitations = WireFormat::RefusalTooManyInvitations;

// Also the base of the polls' limits: the status poll and GameDetails take up to 3 * 15 = 45
// games, PlayerDetails 46 players.
constexpr int kMaxGamesPerList = 15;
// A game created is an invitation until the opponent answers it with a
// move (or removes it, declining). A player has as many open at once as
// their list of games awaiting the opponent holds.
constexpr int kMaxOpenInvitations = kMaxGamesPerList;
// In bytes, as IsCleanText measures size(): a name written in two-byte UTF-8 letters holds 16 of
// them.
constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxTextLength = 256;
constexpr int kMaxCandidates = 20;
// How long a player searching for a random opponent waits in the queue for
// the next searcher.
constexpr int64_t kRandomWaitSeconds = 600;

// Dates games, new accounts and the wait for a random opponent. Sessions are timed by
// m_Proof.Now() instead; keep the two apart when adding a time.
int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Refusals carry HTTP 200 so that the client reads the code; a body that is
// not a request of the grammar is a 400.
struct RefusalThrown
{
    int code;
    int httpStatus;
};

// Ends a handler from any depth; Handle turns the exception into the reply. RefusalThrown is not a
// std::exception, so a catch of std::exception lets it pass. Being [[noreturn]], it lets callers
// use an optional right after the check that refused an empty one.
[[noreturn]] void Refuse(int code, int httpStatus = 200)
{
    throw RefusalThrown{code, httpStatus};
}

// Ends the text with the line separator; replies are built by joining such pieces. An integer
// argument, also a plain 0, picks the int64_t overload below, while "" and "0" pick this one.
std::string Line(const std::string& text)
{
    return text + WireFormat::LineSeparator;
}

std::string Line(int64_t value)
{
    return Line(std::to_string(value));
}

// Reals in the C locale's shortest round-trip form.
std::string RealText(double value)
{
    // Nine significant digits: 0.1 is written as 0.1, and 1234567.891 as 1234567.89. The longest
    // forms, such as -1.23456789e-308 with 16 characters, fit the buffer.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}

// The whole text must be one decimal number within 32 bits, though the result is 64 bits wide.
// from_chars accepts no leading space and no plus sign, and the comparison with end refuses a
// rest: "42" passes, while "", "+42", "42x" and "2147483648" are answered with status 400.
int64_t ParseInteger(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < INT32_MIN || value > INT32_MAX)
        Refuse(kMalformed, 400);
    return value;
}

// Counters and counts are never negative.
int64_t ParseCount(const std::string& text)
{
    const int64_t value = ParseInteger(text);
    if (value < 0)
        Refuse(kMalformed, 400);
    return value;
}

// The letter filter runs before strtod because strtod also takes leading spaces, hexadecimal
// forms, "inf" and "nan". The end check catches what the filter lets by, such as "1-2", where
// strtod stops at the minus, and isfinite catches "1e999", which overflows to infinity.
double ParseReal(const std::string& text)
{
    if (text.empty() || text.size() > 40)
        Refuse(kMalformed, 400);
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            Refuse(kMalformed, 400);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        Refuse(kMalformed, 400);
    return value;
}

// Well-formed UTF-8: no stray or cut sequences, no over-long forms, no
// surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        // The second byte's range carries the special cases. After 0xe0 it starts at 0xa0 and
        // after 0xf0 at 0x90, which bars over-long forms; after 0xed it ends at 0x9f, which bars
        // surrogates (ED A0 80 would be U+D800); after 0xf4 it ends at 0x8f, since F4 90 80 80
        // would be U+110000. Lead bytes 0xc0 and 0xc1 fall to the refusal because they could only
        // start over-long forms.
        unsigned low = 0x80, high = 0xbf; // the range of the second byte
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef)
        {
            length = 3;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            length = 4;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // its bytes.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                return false;
        }
        i += length;
    }
    return true;
}

// Texts that the server stores and sends back in a reply line or token must
// not carry the grammar's separators or the markers' lead character.
bool IsCleanText(const std::string& text, size_t maxLength)
{
    // Empty text passes; a caller that needs something in it, such as CheckName, tests for that
    // itself.
    if (text.size() > maxLength || !IsUtf8(text))
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '|' || c == '~' || c == ',')
            return false;
    return true;
}

// The length must be a multiple of 4, and a '=' may stand only in the last two places: "QUI=" and
// "QQ==" pass, "Q===" does not, because its first '=' is three from the end. Empty text passes
// too.
bool IsBase64(const std::string& text)
{
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!letter && !(c == '=' && i + 2 >= text.size()))
            return false;
    }
    return true;
}

// The fields a request may carry (besides the client version and the
// signature, which every one carries) and which of them it must.
struct RequestShape
{
    std::vector<const char*> required;
    std::vector<const char*> optional;
};

// The first check of a request. The client version must be the first field, with 1 to 3
// characters, the signature must look like a digest, the required fields must be there, and a
// field that is neither listed, nor one of these two, nor a proof field is refused. A handler that
// reads a new field must therefore add it to its shape, or requests that carry it get status 400.
void CheckShape(const FormBody& form, const RequestShape& shape)
{
    const auto& fields = form.Fields();
    if (fields.empty() || fields.front().first != WireFormat::FieldClientVersion)
        Refuse(kMalformed, 400);
    if (fields.front().second.empty() || fields.front().second.size() > 3)
        Refuse(kMalformed, 400);
    if (!form.Has(WireFormat::FieldSignature) || !IsDigest(form.Get(WireFormat::FieldSignature)))
        Refuse(kMalformed, 400);
    for (const char* name : shape.required)
        if (!form.Has(name))
            Refuse(kMalformed, 400);
    for (const auto& field : fields)
    {
        if (field.first == WireFormat::FieldClientVersion || field.first == WireFormat::FieldSignature ||
            IsProofField(field.first))
            continue;
        bool known = false;
        for (const char* name : shape.required)
            known = known || field.first == name;
        for (const char* name : shape.optional)
            known = known || field.first == name;
        if (!known)
            Refuse(kMalformed, 400);
    }
}

std::string JsonEscape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        }
        else if (c < 0x20)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
            out += buffer;
        }
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

// Everything behind Server: the store, the request proofs, the handler table and the HTTP serving.
// The handlers capture this pointer, so an Impl must stay where it was made; Server holds it by
// unique_ptr.
class Server::Impl
{
public:
    explicit Impl(const Options& options)
        : m_Options(options)
        , m_Store(OpenStore(options.database))
        , m_Proof(*m_Store, ProofSettings{options.secret, options.requestWindowSeconds, options.sessionSeconds})
    {
        using Handler = std::function<std::string(const FormBody&)>;
        // emplace keeps an existing entry, so if two handlers are added under one path the first
        // stays and the second is dropped without a message.
        auto add = [this](const char* path, Handler handler) { m_Handlers.emplace(path, std::move(handler)); };
        add(WireFormat::PathSignIn, [this](const FormBody& f) { return SignIn(f); });
        add(WireFormat::PathLinkIdentity, [this](const FormBody& f) { return LinkIdentity(f); });
        add(WireFormat::PathCheckName, [this](const FormBody& f) { return CheckName(f); });
        add(WireFormat::PathCreateAccount, [this](const FormBody& f) { return CreateAccount(f); });
        add(WireFormat::PathCreateGame, [this](const FormBody& f) { return CreateGame(f); });
        add(WireFormat::PathSubmitTurn, [this](const FormBody& f) { return SubmitTurn(f); });
        add(WireFormat::PathLoadGame, [this](const FormBody& f) { return LoadGame(f); });
        add(WireFormat::PathConfirmGame, [this](const FormBody& f) { return ConfirmGame(f); });
        add(WireFormat::PathAcknowledgeGame, [this](const FormBody& f) { return GameAction(f, 12); });
        add(WireFormat::PathRemoveGame, [this](const FormBody& f) { return GameAction(f, 13); });
        add(WireFormat::PathEndGame, [this](const FormBody& f) { return GameAction(f, 14); });
        add(WireFormat::PathMatchAccount, [this](const FormBody& f) { return MatchAccount(f); });
        add(WireFormat::PathSearch, [this](const FormBody& f) { return Search(f); });
        add(WireFormat::PathOpponentDetails, [this](const FormBody& f) { return OpponentDetails(f); });
        add(WireFormat::PathMatchDevice, [this](const FormBody& f) { return MatchDevice(f); });
        add(WireFormat::PathStatus, [this](const FormBody& f) { return Status(f); });
        add(WireFormat::PathGameDetails, [this](const FormBody& f) { return GameDetails(f); });
        add(WireFormat::PathPlayerDetails, [this](const FormBody& f) { return PlayerDetails(f); });
        add(WireFormat::PathPushMessage, [this](const FormBody& f) { return PushMessage(f); });
        RegisterScoreHandlers(*m_Store, add);
        AddLookupHandlers(add, *m_Store, m_Proof);
        AddAddressHandlers(add, *m_Store, m_Proof);
    }

    // Paths come without the leading slash. The order of the checks sets the answer: an unknown
    // path gives 404 whatever its body, then an oversized body 413, then a body that is no form
    // 400, and only then does a handler run.
    Reply Handle(std::string_view path, std::string_view body)
    {
        const auto handler = m_Handlers.find(std::string(path));
        if (handler == m_Handlers.end())
            return {404, Line(0) + Line(kMalformed)};
        if (body.size() > m_Options.maxBodyBytes)
            return {413, Line(0) + Line(kMalformed)};
        const std::optional<FormBody> form = FormBody::Parse(body);
        if (!form)
            return {400, Line(0) + Line(kMalformed)};
        try
        {
            return {200, handler->second(*form)};
        }
        catch (const RefusalThrown& refusal)
        {
            // The HTTP status is the one that Refuse was given: 200 for a refusal that the client
            // is to read, 400 for a malformed request.
            return {refusal.httpStatus, m_Proof.RefusalBody(refusal.code)};
        }
        catch (const MalformedScoreRequest&)
        {
            return {400, Line(0) + Line(kMalformed)};
        }
        catch (const StorageError& error)
        {
            std::fprintf(stderr, "vexil-server: storage failed on %s: %s\n", handler->first.c_str(), error.what());
            return {503, Line(0) + Line(kStorageFailed)};
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "vexil-server: %s\n", error.what());
            return {500, Line(0) + Line(kMalformed)};
        }
    }

    // The pending pushes of a player, one JSON payload a line, marked as
    // delivered; a refused fetch (a bad signature, a time outside the window
    // or a nonce seen before, an account name and device digest that are not
    // the player's) gives an empty reply with status 403; the player's own
    // fetch without a live session gives status 403 with the refusal for
    // want of a session.
    Reply TakePendingPushes(const FormBody& f)
    {
        // The checks run from the signature to the player to the session, and the pushes are taken
        // only after the last one: taking them marks them as delivered, so taking them earlier
        // would lose them on a refused fetch.
        const std::string& id = f.Get(WireFormat::FieldPlayerId);
        const std::optional<int64_t> player = ParseId(id);
        if (!player)
            return {400, ""};
        std::string out;
        try
        {
            // The path is among the signed values, so a signature made over the player's id for
            // another request does not fit here.
            if (m_Proof.CheckSigned(f, {id, WireFormat::PathPendingPushes}))
                return {403, ""};
            // Only the player's own device takes the player's pushes.
            const std::optional<SessionPlayer> owner = m_Store->FindPlayerByNameInSession(
                f.Get(WireFormat::FieldAccountName), RequestProof::SessionDigest(f.Get(WireFormat::FieldSession)),
                m_Proof.Now());
            // Name, id and device must all belong to one player. The session is judged after this,
            // so only a caller who matches the player is told that the session is gone.
            if (!owner || owner->player.id != *player || owner->player.deviceHash != f.Get(WireFormat::FieldDeviceHash))
                return {403, ""};
            // The player's own device whose session is gone (expired, or
            // lost in a restart) is told so, as every other request is, so
            // that it signs in again; the status stays a refusal.
            if (!owner->inSession)
                return {403, m_Proof.RefusalBody(WireFormat::RefusalNoSession)};
            for (const Push& push : m_Store->TakePushes(*player))
                out += "{\"aps\": {\"alert\": \"" + JsonEscape(push.alert) + "\"}, \"customval\": \"" +
                       JsonEscape(push.custom) + "\"}\n";
        }
        catch (const StorageError& error)
        {
            std::fprintf(stderr, "vexil-server: storage failed on %s: %s\n", WireFormat::PathPendingPushes,
                         error.what());
            return {503, ""};
        }
        return {200, out};
    }

    const Options& options() const { return m_Options; }
    Store& store() { return *m_Store; }

private:
    // ---- signatures and players ----

    // The signature over the values, the request's time and its nonce; a
    // request of another time, or one seen before, is refused.
    void CheckSignature(const FormBody& f, std::initializer_list<std::string> values)
    {
        // CheckSigned returns 0 when the request passes. A request whose proof fields are
        // malformed gets status 400, the other refusals 200 with their code.
        if (const int code = m_Proof.CheckSigned(f, values))
            Refuse(code, code == kMalformed ? 400 : 200);
    }

    std::optional<Player> PlayerById(int64_t id) { return m_Store->FindPlayer(id); }
    std::optional<Player> PlayerByName(const std::string& name) { return m_Store->FindPlayerByName(name); }

    // The account of a request, proven by its password or its device.
    Player Authenticate(const FormBody& f)
    {
        const std::optional<Player> player = PlayerByName(f.Get(WireFormat::FieldAccountName));
        if (!player)
            Refuse(kUnknownPlayer);
        if (!RequestProof::AccountProven(*player, f))
            Refuse(kLoginRefused);
        return *player;
    }

    // CheckSignature, with the player that the request names by account
    // looked up in the same step (AuthenticateAs judges it when the
    // request's other fields have been checked).
    RequestProof::SignedPlayer CheckSignatureAs(const FormBody& f, std::initializer_list<std::string> values,
                                                int gamesLimit = 0)
    {
        // The player's proof is only carried along here. A handler passes the result to
        // AuthenticateAs after reading its other fields, so a malformed field is usually reported
        // before a refused login. gamesLimit is above 0 only from PollPlayer, which wants the list
        // of visible games.
        RequestProof::SignedPlayer signedPlayer =
            m_Proof.CheckSignedPlayer(f, values, RequestProof::NamedBy::Name, gamesLimit);
        if (const int code = signedPlayer.code)
            Refuse(code, code == kMalformed ? 400 : 200);
        return signedPlayer;
    }

    // A request that names its own player both by identifier and by
    // account, with the session of the player's sign-in (the account and
    // the session are one query).
    Player AuthenticateAs(const FormBody& f)
    {
        // For a handler that has checked its signature without the player, as MatchDevice does;
        // the look-up is made here.
        return AuthenticateAs(f, m_Proof.ProvePlayer(f, RequestProof::NamedBy::Name));
    }

    // For a handler that began with CheckSignatureAs: uses the player found there and asks the
    // store nothing more.
    Player AuthenticateAs(const FormBody& f, const RequestProof::SignedPlayer& signedPlayer)
    {
        return AuthenticateAs(f, signedPlayer.proven);
    }

    // The common end of the overloads. After a refused login the identifier is parsed once more,
    // just for its side effect: "abc" then throws a 400 instead of the login refusal, while a
    // proper number goes on to the refusal below. Returns the player only when one has been
    // proven.
    Player AuthenticateAs(const FormBody& f, const RequestProof::ProvenPlayer& proven)
    {
        if (proven.code == kLoginRefused)
            // An id that is no number is a malformed request.
            ParseInteger(f.Get(WireFormat::FieldPlayerId));
        if (!proven.player)
            Refuse(proven.code);
        return *proven.player;
    }

    // The session that a sign-in or a new account opens: its token and the
    // server's time, the last lines of the reply.
    std::string SessionLines(int64_t player) { return Line(m_Proof.OpenSession(player)) + Line(m_Proof.Now()); }

    // Not the request handler of the same name, which takes the form: this overload judges a
    // name's text and refuses it by exception. The argument's type picks between them.
    static void CheckName(const std::string& name)
    {
        if (name.empty() || !IsCleanText(name, kMaxNameLength))
            Refuse(kMalformed, 400);
    }

    // A field that is absent passes, so the same call serves required and optional digests;
    // whether the field must be there is CheckShape's matter.
    static void CheckDigest(const FormBody& f, const char* field)
    {
        if (f.Has(field) && !IsDigest(f.Get(field)))
            Refuse(kMalformed, 400);
    }

    int64_t ActiveGameCount(int64_t player) { return m_Store->ActiveGameCount(player); }

    // The game as the player may see it.
    static Game CheckedGame(const Game* game, int64_t player)
    {
        // A missing game and a game of others get different codes. The null test has to come
        // first, and callers that hold a pointer rely on it: once this returns, the pointer may be
        // followed.
        if (!game)
            Refuse(kMissingGame);
        if (!game->Has(player))
            Refuse(kNotYourGame);
        return *game;
    }

    // For requests that only read. Those that change a game go through ChangeGame and call
    // CheckedGame inside it, so that the check and the change see the same state.
    Game GameOf(int64_t gameId, int64_t player)
    {
        const std::optional<Game> game = m_Store->FindGame(gameId);
        return CheckedGame(game ? &*game : nullptr, player);
    }

    // The side's news flag is raised for the player who did not act.
    static void MarkNewsFor(Game& g, int64_t player)
    {
        // The player must be one of the two: anyone who is not player1 is taken for player2.
        if (player == g.player1)
            g.news1 = 1;
        else
            g.news2 = 1;
    }

    // ---- account requests ----

    std::string SignIn(const FormBody& f)
    {
        // Signs in to an account, or makes it if the name is free. The password field is optional
        // here, and its absence decides below how the account can be proven.
        CheckShape(f, {{WireFormat::FieldAppName, WireFormat::FieldAccountName, WireFormat::FieldDeviceHash},
                       {WireFormat::FieldPasswordHash}});
        const std::string& name = f.Get(WireFormat::FieldAccountName);
        const std::string& device = f.Get(WireFormat::FieldDeviceHash);
        CheckSignature(f, {name, device});
        CheckName(name);
        CheckDigest(f, WireFormat::FieldDeviceHash);
        CheckDigest(f, WireFormat::FieldPasswordHash);
        // A name taken between the look-up and the insert is looked up again.
        for (int attempt = 0;; ++attempt)
        {
            if (std::optional<Player> player = PlayerByName(name))
            {
                const std::string& password = f.Get(WireFormat::FieldPasswordHash);
                // An account with a password is proven by the password alone, an account without
                // one by its device alone. The empty test keeps a request without a password from
                // matching an account that has none; such an account falls to the device test.
                const bool byPassword = !player->passwordHash.empty() && password == player->passwordHash;
                const bool byDevice = player->passwordHash.empty() && player->deviceHash == device;
                if (!byPassword && !byDevice)
                    Refuse(kLoginRefused);
                // A sign-in from the account's own device writes only its
                // session.
                if (player->deviceHash != device)
                    m_Store->SetPlayerDevice(player->id, device);
                // The reply's lines are 1, the player's id, 0, the session token and the server's
                // time. CreateAccount sends the same without the 0.
                return Line(1) + Line(player->id) + Line(0) + SessionLines(player->id);
            }
            if (const std::optional<int64_t> id = InsertPlayer(f))
                return Line(1) + Line(*id) + Line(0) + SessionLines(*id);
            // A failed insert means that the name was taken in between, and the second round
            // should find its player. If that round finds none and inserts none either, the store
            // contradicts itself; the exception ends the loop and Handle answers 503.
            if (attempt > 0)
                throw StorageError("the account " + name + " is neither found nor made");
        }
    }

    // Shared by SignIn and CreateAccount. No result means that the name is taken: SignIn then
    // looks the player up again, CreateAccount refuses.
    std::optional<int64_t> InsertPlayer(const FormBody& f)
    {
        return m_Store->CreatePlayer({f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldPasswordHash),
                                      f.Get(WireFormat::FieldDeviceHash), f.Get(WireFormat::FieldHardwareId),
                                      f.Get(WireFormat::FieldAppName), Now()});
    }

    std::string LinkIdentity(const FormBody& f)
    {
        // Both identities are optional in the shape, but the test below demands at least one of
        // them.
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldHardwareId, WireFormat::FieldDeviceHash,
                        WireFormat::FieldPlayerId},
                       {WireFormat::FieldPasswordHash, WireFormat::FieldSocialNetworkId, WireFormat::FieldGcPlayerId}});
        const RequestProof::SignedPlayer signedPlayer =
            CheckSignatureAs(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                 f.Get(WireFormat::FieldDeviceHash)});
        const std::string& social = f.Get(WireFormat::FieldSocialNetworkId);
        const std::string& gc = f.Get(WireFormat::FieldGcPlayerId);
        if (!IsCleanText(social, kMaxTextLength) || !IsCleanText(gc, kMaxTextLength) ||
            (!f.Has(WireFormat::FieldSocialNetworkId) && !f.Has(WireFormat::FieldGcPlayerId)))
            Refuse(kMalformed, 400);
        const Player player = AuthenticateAs(f, signedPlayer);
        // An identity that the form lacks goes to the store as nullopt, which keeps it distinct
        // from one that was sent as empty text.
        m_Store->LinkPlayerIdentity(
            player.id, f.Has(WireFormat::FieldSocialNetworkId) ? std::optional<std::string>(social) : std::nullopt,
            f.Has(WireFormat::FieldGcPlayerId) ? std::optional<std::string>(gc) : std::nullopt);
        return Line(1);
    }

    std::string CheckName(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash}, {}});
        const std::string& name = f.Get(WireFormat::FieldAccountName);
        CheckSignature(f, {name, f.Get(WireFormat::FieldDeviceHash)});
        CheckName(name);
        // A free name is no player yet (code 3): the account screen goes on
        // to register it.
        if (!PlayerByName(name))
            return Line(1) + Line(kUnknownPlayer);
        // Tries the name with 1, 2, 3 and so on until three free names are found. If "anna",
        // "anna2" are taken, the result is "anna1", "anna3", "anna4". The name is cut to 29 bytes
        // first, so that with a number of up to three digits it stays within 32. After 999 tries
        // the list may be shorter than three, so its length is sent ahead of it.
        std::vector<std::string> suggestions;
        for (int n = 1; n < 1000 && suggestions.size() < 3; ++n)
        {
            const std::string candidate = name.substr(0, kMaxNameLength - 3) + std::to_string(n);
            if (!PlayerByName(candidate))
                suggestions.push_back(candidate);
        }
        std::string out = Line(0) + Line(kNameSuggestions) + Line(static_cast<int64_t>(suggestions.size()));
        for (const std::string& suggestion : suggestions)
            out += Line(suggestion);
        return out;
    }

    std::string CreateAccount(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAppName, WireFormat::FieldAccountName, WireFormat::FieldHardwareId,
                        WireFormat::FieldDeviceHash},
                       {WireFormat::FieldPasswordHash}});
        const std::string& name = f.Get(WireFormat::FieldAccountName);
        CheckSignature(f, {name, f.Get(WireFormat::FieldDeviceHash)});
        CheckName(name);
        CheckDigest(f, WireFormat::FieldDeviceHash);
        CheckDigest(f, WireFormat::FieldPasswordHash);
        if (!IsCleanText(f.Get(WireFormat::FieldHardwareId), kMaxTextLength))
            Refuse(kMalformed, 400);
        // CheckName reserves nothing, so a name that it called free may be gone by now; the insert
        // itself decides, and the client gets the refusal for a taken name.
        const std::optional<int64_t> id = InsertPlayer(f);
        if (!id)
            Refuse(kNameTaken);
        return Line(1) + Line(*id) + SessionLines(*id);
    }

    // ---- game requests ----

    std::string CreateGame(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldOpponentId, WireFormat::FieldPlayerId, WireFormat::FieldAccountName,
                        WireFormat::FieldDeviceHash, WireFormat::FieldGameCounter, WireFormat::FieldResultCount,
                        WireFormat::FieldResultValue, WireFormat::FieldGameText, WireFormat::FieldFreshFlag},
                       {WireFormat::FieldEndOpponentId, WireFormat::FieldEndFlag, WireFormat::FieldStateData}});
        const std::string& own = f.Get(WireFormat::FieldPlayerId);
        const std::string& opponent = f.Get(WireFormat::FieldOpponentId);
        // The signature covers the two players' ids as they were sent, before any parsing.
        const RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(f, {own, opponent});
        Game g;
        g.player1 = ParseInteger(own);
        g.player2 = ParseInteger(opponent);
        g.counter = ParseCount(f.Get(WireFormat::FieldGameCounter));
        g.resultCount = ParseCount(f.Get(WireFormat::FieldResultCount));
        g.resultValue = ParseReal(f.Get(WireFormat::FieldResultValue));
        g.gameText = f.Get(WireFormat::FieldGameText);
        g.state = f.Get(WireFormat::FieldStateData);
        const bool fresh = ParseInteger(f.Get(WireFormat::FieldFreshFlag)) == 1;
        const bool ended = f.Has(WireFormat::FieldEndFlag);
        // Ties the optional fields together. State data must be there exactly when the game is not
        // fresh, and the end flag and the end opponent come both or not at all. Nobody plays
        // against themselves.
        if (!IsCleanText(g.gameText, kMaxTextLength) || !IsBase64(g.state) ||
            fresh == f.Has(WireFormat::FieldStateData) || ended != f.Has(WireFormat::FieldEndOpponentId) ||
            g.player1 == g.player2)
            Refuse(kMalformed, 400);
        if (ended && ParseInteger(f.Get(WireFormat::FieldEndOpponentId)) != g.player2)
            Refuse(kMalformed, 400);
        // A fresh game starts before any move, a game created with its
        // first move after that one.
        if (g.counter != (fresh ? 0 : 1))
            Refuse(kMalformed, 400);
        // Only the player named as the creator makes the game.
        AuthenticateAs(f, signedPlayer);
        // A fresh game waits for its creator's first move; a game created
        // with a move waits for the opponent; an ended one for the
        // opponent's confirmation.
        g.turn = fresh ? g.player1 : g.player2;
        // endPlayer is the player who still has to confirm the end, and 0 while the game runs. An
        // ended game also stands on that player's turn.
        g.endPlayer = ended ? g.player2 : 0;
        g.news2 = fresh ? 0 : 1;
        g.updated = Now();
        // The store judges the players and the limits as part of making the game. The refusing
        // cases need no break, since Refuse does not return.
        switch (m_Store->CreateGame(g, kMaxGamesPerList, kMaxOpenInvitations))
        {
        case Store::Created::UnknownPlayer:
            Refuse(kUnknownPlayer);
        case Store::Created::OpponentFull:
            Refuse(kOpponentFull);
        case Store::Created::TooManyInvitations:
            Refuse(kTooManyInvitations);
        case Store::Created::Yes:
            break;
        }
        // The store has filled in the id of the game it made, so this is read after the call.
        const int64_t id = g.id;
        // One line of tokens and not several lines: 1, a marker with 0, and the new game's id
        // behind its marker.
        return std::string("1") + WireFormat::TokenSeparator + WireFormat::MarkerIgnored + "0" +
               WireFormat::TokenSeparator + WireFormat::MarkerNewGameId + std::to_string(id) +
               WireFormat::LineSeparator;
    }

    std::string SubmitTurn(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldGameId,
                        WireFormat::FieldPlayerId, WireFormat::FieldGameCounter, WireFormat::FieldResultCount,
                        WireFormat::FieldResultValue, WireFormat::FieldStateData, WireFormat::FieldGameText},
                       {WireFormat::FieldEndOpponentId, WireFormat::FieldEndFlag}});
        // Despite its name this is the game's identifier as sent; the text of the game is
        // FieldGameText. The counter is kept as text too, because the signature is made over the
        // values as they were sent.
        const std::string& gameText = f.Get(WireFormat::FieldGameId);
        const std::string& counterText = f.Get(WireFormat::FieldGameCounter);
        const RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(
            f, {f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldDeviceHash), gameText, counterText});
        const int64_t gameId = ParseInteger(gameText);
        // A negative counter is let through here: a game starts at 0 and counts up, so the
        // callback below refuses it as a turn already known.
        const int64_t counter = ParseInteger(counterText);
        const bool ended = f.Has(WireFormat::FieldEndFlag);
        const std::string& state = f.Get(WireFormat::FieldStateData);
        if (!IsBase64(state) || !IsCleanText(f.Get(WireFormat::FieldGameText), kMaxTextLength) ||
            ended != f.Has(WireFormat::FieldEndOpponentId))
            Refuse(kMalformed, 400);
        const int64_t resultCount = ParseCount(f.Get(WireFormat::FieldResultCount));
        const double resultValue = ParseReal(f.Get(WireFormat::FieldResultValue));
        const Player player = AuthenticateAs(f, signedPlayer);
        const int64_t endOpponent = ended ? ParseInteger(f.Get(WireFormat::FieldEndOpponentId)) : 0;
        // Checked and stored in one transaction on the game: of two moves
        // with one counter, from any server, one is taken.
        m_Store->ChangeGame(gameId, Now(),
                            [&](Game* game)
                            {
                                // A missing game is refused before it is used.
                                const Game checked = CheckedGame(game, player.id);
                                // CheckedGame has refused a null pointer by now. Up to the first
                                // assignment of a new value below, the game is left with the
                                // values it had, so a refusal leaves the callback without a
                                // half-made move.
                                Game& g = *game;
                                g = checked;
                                // Asked before whose turn it is, for a client that repeats a move
                                // because the reply was lost. With the game at 4, move 5 is stored
                                // and the turn passes on; the same move 5 sent again finds 5 <= 5
                                // and is told that the turn is known, not that it is out of turn.
                                if (counter <= g.counter)
                                    Refuse(kTurnKnown);
                                // A confirmed game has the turn -1, which matches no player, and
                                // an ended game has an endPlayer, so neither takes another move.
                                if (g.turn != player.id || g.endPlayer != 0)
                                    Refuse(kNotYourTurn);
                                // A move is the game's next one: a counter
                                // that skips ahead would leave the opponent
                                // no counter to move with.
                                if (counter != g.counter + 1)
                                    Refuse(kMalformed, 400);
                                const int64_t opponent = g.OpponentOf(player.id);
                                if (ended && endOpponent != opponent)
                                    Refuse(kMalformed, 400);
                                g.counter = counter;
                                g.resultCount = resultCount;
                                g.resultValue = resultValue;
                                g.state = state;
                                g.gameText = f.Get(WireFormat::FieldGameText);
                                g.turn = opponent;
                                // A last move hands the game over for confirmation: the opponent
                                // has the turn and is also the endPlayer that ConfirmGame looks
                                // for.
                                g.endPlayer = ended ? opponent : 0;
                                MarkNewsFor(g, opponent);
                            });
        return std::string("1") + WireFormat::TokenSeparator + WireFormat::MarkerIgnored + "0" +
               WireFormat::LineSeparator;
    }

    std::string LoadGame(const FormBody& f)
    {
        // Reads a game without changing it; the news flag it reports stays up until the player
        // acknowledges the game through GameAction. The path is on the server's list of read-only
        // paths, so a write added here would break that list's promise.
        CheckShape(f, {{WireFormat::FieldPlayerId, WireFormat::FieldGameId, WireFormat::FieldAccountName,
                        WireFormat::FieldDeviceHash},
                       {}});
        const std::string& own = f.Get(WireFormat::FieldPlayerId);
        const std::string& gameText = f.Get(WireFormat::FieldGameId);
        const RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(f, {own, gameText});
        const int64_t gameId = ParseInteger(gameText);
        const int64_t player = AuthenticateAs(f, signedPlayer).id;
        const Game g = GameOf(gameId, player);
        // Each side has its own flag, and the player is told of their own.
        const bool news = player == g.player1 ? g.news1 != 0 : g.news2 != 0;
        const char* sep = WireFormat::TokenSeparator;
        std::string out = "1";
        // The marker is made a std::string first, because two plain character pointers cannot be
        // joined with +. The tokens from here on form a single line, which is why the stored texts
        // must not contain a separator.
        out += sep + std::string(WireFormat::MarkerOpponentId) + std::to_string(g.OpponentOf(player));
        out += sep + std::string(WireFormat::MarkerEnded) + (g.endPlayer != 0 ? "1" : "0");
        out += sep + std::string(WireFormat::MarkerSecondFlag) + (news ? "1" : "0");
        out += sep + std::string(WireFormat::MarkerCounter) + std::to_string(g.counter);
        out += sep + std::string(WireFormat::MarkerFloatD) + "0";
        out += sep + std::string(WireFormat::MarkerGameInt) + std::to_string(g.resultCount);
        out += sep + std::string(WireFormat::MarkerState) + g.state;
        out += sep + std::string(WireFormat::MarkerFloatA) + RealText(g.resultValue);
        out += sep + std::string(WireFormat::MarkerFloatB) + "0";
        out += sep + std::string(WireFormat::MarkerFloatC) + "0";
        out += sep + std::string(WireFormat::MarkerGameText) + g.gameText;
        return out + WireFormat::LineSeparator;
    }

    std::string ConfirmGame(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId,
                        WireFormat::FieldGameId},
                       {}});
        const RequestProof::SignedPlayer signedPlayer =
            CheckSignatureAs(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                 f.Get(WireFormat::FieldDeviceHash)});
        const int64_t gameId = ParseInteger(f.Get(WireFormat::FieldGameId));
        const Player player = AuthenticateAs(f, signedPlayer);
        m_Store->ChangeGame(gameId, Now(),
                            [&](Game* game)
                            {
                                // A missing game is refused before it is used.
                                const Game checked = CheckedGame(game, player.id);
                                Game& g = *game;
                                g = checked;
                                // Passes for the player who has to confirm and for a game that is
                                // confirmed already, so a repeated confirmation is answered with
                                // success. A running game has endPlayer 0 and is refused.
                                if (g.endPlayer != player.id && g.turn != -1)
                                    Refuse(kNotYourTurn);
                                // -1 marks the game as finished for both; endPlayer keeps its
                                // value.
                                g.turn = -1;
                            });
        return Line(1);
    }

    // Acknowledge (12), remove (13) or end early (14) a game of the player.
    std::string GameAction(const FormBody& f, int request)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldHardwareId, WireFormat::FieldDeviceHash,
                        WireFormat::FieldPlayerId, WireFormat::FieldGameId},
                       {WireFormat::FieldPasswordHash}});
        // The signature covers the action and the game.
        const std::string& account = f.Get(WireFormat::FieldAccountName);
        const std::string& device = f.Get(WireFormat::FieldDeviceHash);
        const std::string& gameText = f.Get(WireFormat::FieldGameId);
        // The three actions share one form, so the path is put among the signed values: a
        // signature for acknowledging a game does not fit its removal.
        const char* path = request == 12   ? WireFormat::PathAcknowledgeGame
                           : request == 13 ? WireFormat::PathRemoveGame
                                           : WireFormat::PathEndGame;
        const RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(f, {account, device, path, gameText});
        const int64_t gameId = ParseInteger(gameText);
        const Player player = AuthenticateAs(f, signedPlayer);
        m_Store->ChangeGame(gameId, Now(),
                            [&](Game* game)
                            {
                                // A missing game is refused before it is used.
                                const Game checked = CheckedGame(game, player.id);
                                Game& g = *game;
                                g = checked;
                                const bool first = player.id == g.player1;
                                // Acknowledging and removing touch the asking player's side alone:
                                // the other player keeps their news flag and still has the game in
                                // view.
                                if (request == 12)
                                    (first ? g.news1 : g.news2) = 0;
                                else if (request == 13)
                                    (first ? g.hidden1 : g.hidden2) = 1;
                                else
                                {
                                    // Ending early hands the game to the
                                    // opponent, who confirms it.
                                    if (g.turn == -1 || g.endPlayer != 0)
                                        Refuse(kNotYourTurn);
                                    // No turn is needed to end a game early: either player may do
                                    // it at any time before the end. The counter and the last
                                    // result stay as they were.
                                    const int64_t opponent = g.OpponentOf(player.id);
                                    g.turn = opponent;
                                    g.endPlayer = opponent;
                                    MarkNewsFor(g, opponent);
                                }
                            });
        return Line(1);
    }

    // ---- opponent requests ----

    std::string MatchAccount(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId}, {}});
        const RequestProof::SignedPlayer signedPlayer =
            CheckSignatureAs(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                 f.Get(WireFormat::FieldDeviceHash)});
        const Player player = AuthenticateAs(f, signedPlayer);
        // Two searchers meet: the second is given the first, and starts
        // the game; the first waits (and hears of the game by its list).
        const std::optional<Candidate> opponent = m_Store->MatchRandom(player.id, Now(), kRandomWaitSeconds);
        // The search has been made, and the client is told so by a refusal code; a later searcher
        // within the 600 seconds can be given this player.
        if (!opponent)
            Refuse(kSearchQueued);
        return Line(1) + Line(opponent->id) + Line(opponent->activeGames) + Line(opponent->name);
    }

    // Only the device itself asks for its matched opponent: it sends the
    // hardware identifier whose digest it names. A device that an account
    // signed in from last is asked for only by that account.
    std::string MatchDevice(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldDeviceHash, WireFormat::FieldHardwareId},
                       {WireFormat::FieldAccountName, WireFormat::FieldPlayerId, WireFormat::FieldPasswordHash}});
        const std::string& device = f.Get(WireFormat::FieldDeviceHash);
        CheckSignature(f, {device});
        CheckDigest(f, WireFormat::FieldDeviceHash);
        // The signature covers the digest, and this test ties the hardware identifier to it: the
        // identifier sent must hash to the device that was signed.
        if (Sha1Hex(f.Get(WireFormat::FieldHardwareId)) != device)
            Refuse(kLoginRefused);
        // Naming either the account or the player selects the account's way, in which the proven
        // player's last device must be this one. A request that names neither is served only if no
        // account is tied to the device.
        if (f.Has(WireFormat::FieldAccountName) || f.Has(WireFormat::FieldPlayerId))
        {
            if (AuthenticateAs(f).deviceHash != device)
                Refuse(kLoginRefused);
        }
        else if (m_Store->DeviceHasAccount(device))
            Refuse(kLoginRefused);
        const std::optional<Candidate> opponent = m_Store->LeastBusyPlayerOffDevice(device);
        if (!opponent)
            Refuse(kNoOpponent);
        return Line(1) + Line(opponent->id) + Line(opponent->name);
    }

    std::string Search(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId,
                        WireFormat::FieldSearchText},
                       {WireFormat::FieldSearchHash}});
        const RequestProof::SignedPlayer signedPlayer =
            CheckSignatureAs(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                 f.Get(WireFormat::FieldDeviceHash)});
        const std::string& text = f.Get(WireFormat::FieldSearchText);
        // The digest must be there exactly when there is text, and must be that of the text. Empty
        // text without a digest is a valid search; empty text with one is malformed.
        if (text.size() > kMaxNameLength || f.Has(WireFormat::FieldSearchHash) != !text.empty() ||
            (!text.empty() && f.Get(WireFormat::FieldSearchHash) != Sha1Hex(text)))
            Refuse(kMalformed, 400);
        const Player player = AuthenticateAs(f, signedPlayer);
        const std::vector<Candidate> found = m_Store->SearchPlayers(text, player.id, kMaxCandidates);
        // The count comes first so that the client knows how many groups of three lines follow:
        // with two players found, the reply has 2 + 2 * 3 = 8 lines.
        std::string out = Line(1) + Line(static_cast<int64_t>(found.size()));
        for (const Candidate& candidate : found)
            out += Line(candidate.id) + Line(candidate.activeGames) + Line(candidate.name);
        return out;
    }

    std::string OpponentDetails(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId,
                        WireFormat::FieldTargetPlayerId},
                       {}});
        const RequestProof::SignedPlayer signedPlayer =
            CheckSignatureAs(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                 f.Get(WireFormat::FieldDeviceHash)});
        // Parsed before the player is proven, so a target that is no number gives status 400 even
        // when the login would be refused.
        const int64_t target = ParseInteger(f.Get(WireFormat::FieldTargetPlayerId));
        AuthenticateAs(f, signedPlayer);
        const std::optional<Player> opponent = PlayerById(target);
        if (!opponent)
            Refuse(kUnknownPlayer);
        return Line(1) + Line(opponent->name) + Line(ActiveGameCount(target));
    }

    // ---- the status poll ----

    // The polling player; with visibleGames, the player's visible games
    // too (asked of the store with the player).
    Player PollPlayer(const FormBody& f, const char* listField, std::vector<int64_t>* visibleGames = nullptr)
    {
        // The polls share this shape and differ in the field that carries their list: Status has
        // none and passes null, the others have theirs made a required field.
        RequestShape shape{{WireFormat::FieldPlayerId, WireFormat::FieldAccountName, WireFormat::FieldDeviceHash}, {}};
        if (listField)
            shape.required.push_back(listField);
        CheckShape(f, shape);
        RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(
            f,
            {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldDeviceHash)},
            visibleGames ? 3 * kMaxGamesPerList : 0);
        const Player player = AuthenticateAs(f, signedPlayer);
        // Moved out only now, after AuthenticateAs has used the signed result, and only for a
        // proven player. This is why signedPlayer is not const.
        if (visibleGames)
            *visibleGames = std::move(signedPlayer.visibleGames);
        return player;
    }

    // Splits strictly: with ',' as the separator "3,8,12" gives three ids, and empty text gives
    // none. Empty parts are refused by ParseInteger, so "3,,8" and "3,8," are malformed.
    static std::vector<int64_t> ParseIdList(const std::string& text, char separator, size_t limit)
    {
        std::vector<int64_t> ids;
        if (text.empty())
            return ids;
        size_t start = 0;
        // start may equal the size, which happens after a trailing separator: that last empty part
        // is then still read and refused. After a proper last part start is one past the size, and
        // the loop ends.
        while (start <= text.size())
        {
            size_t end = text.find(separator, start);
            if (end == std::string::npos)
                end = text.size();
            ids.push_back(ParseInteger(text.substr(start, end - start)));
            // Tested after each id, so a list of exactly the limit passes and a longer one is
            // refused without reading its rest.
            if (ids.size() > limit)
                Refuse(kMalformed, 400);
            start = end + 1;
        }
        return ids;
    }

    std::string Status(const FormBody& f)
    {
        std::vector<int64_t> visibleGames;
        // Called for its checks and for the list; the player it returns is not needed. With no
        // games the reply still has its third line, which is then empty.
        PollPlayer(f, nullptr, &visibleGames);
        std::string ids;
        for (int64_t id : visibleGames)
        {
            if (!ids.empty())
                ids += WireFormat::GameIdSeparator;
            ids += std::to_string(id);
        }
        return Line(1) + Line(m_Options.pollIntervalSeconds) + Line(ids);
    }

    std::string GameDetails(const FormBody& f)
    {
        const Player player = PollPlayer(f, WireFormat::FieldPollGameIdList);
        const std::vector<int64_t> ids =
            ParseIdList(f.Get(WireFormat::FieldPollGameIdList), WireFormat::GameIdSeparator[0], 3 * kMaxGamesPerList);
        std::string out;
        // Taken once, so that the ages of the games in one reply are measured from the same
        // moment.
        const int64_t now = Now();
        for (int64_t id : ids)
        {
            Game g;
            try
            {
                g = GameOf(id, player.id);
            }
            catch (const RefusalThrown& refusal)
            {
                out += Line(0) + Line(refusal.code);
                continue;
            }
            const bool first = player.id == g.player1;
            const std::optional<Player> opponent = PlayerById(g.OpponentOf(player.id));
            // An entry is 14 lines, told apart by their position alone, so the empty and the zero
            // lines have to stay, and a new value cannot be slipped in between without breaking
            // the reader.
            out += Line(1);
            out += Line(g.gameText);
            out += Line("");
            out += Line(g.player1) + Line(g.player2) + Line(g.turn);
            out += Line(first ? g.news1 : g.news2);
            out += Line(g.endPlayer) + Line(g.resultCount);
            out += Line(opponent ? opponent->name : std::string());
            out += Line(0) + Line(0);
            // The seconds since the last change, held at 0 in case the clock has been set back
            // since the game was stored.
            out += Line(std::max<int64_t>(0, now - g.updated));
            out += Line(0);
        }
        return out;
    }

    std::string PlayerDetails(const FormBody& f)
    {
        PollPlayer(f, WireFormat::FieldPollPlayerIdList);
        const std::vector<int64_t> ids = ParseIdList(f.Get(WireFormat::FieldPollPlayerIdList),
                                                     WireFormat::TokenSeparator[0], 3 * kMaxGamesPerList + 1);
        std::string out;
        for (int64_t id : ids)
        {
            const std::optional<PlayerStats> stats = m_Store->FindPlayerStats(id);
            // A player without an entry gives a line of 0, so the reply keeps one line for each id
            // asked, in the order of the list.
            if (!stats)
            {
                out += Line("0");
                continue;
            }
            const char* sep = WireFormat::TokenSeparator;
            std::string line = "1";
            line += sep + std::string(WireFormat::MarkerPlayerId) + std::to_string(id);
            line += sep + std::string(WireFormat::MarkerPlayerValue1) + std::to_string(ActiveGameCount(id));
            // This count and the active one are asked of the store for each id, so a full list of
            // 46 players costs several queries a player.
            line += sep + std::string(WireFormat::MarkerPlayerValue2) + std::to_string(m_Store->FinishedGameCount(id));
            line += sep + std::string(WireFormat::MarkerPlayerLabel) + stats->label;
            line += sep + std::string(WireFormat::MarkerPlayerValue3) + std::to_string(stats->value3);
            line += sep + std::string(WireFormat::MarkerPlayerReal1) + RealText(stats->real1);
            line += sep + std::string(WireFormat::MarkerPlayerReal2) + RealText(stats->real2);
            line += sep + std::string(WireFormat::MarkerPlayerReal3) + RealText(stats->real3);
            line += sep + std::string(WireFormat::MarkerNotice) + std::to_string(stats->notice);
            out += Line(line);
        }
        return out;
    }

    // ---- pushes ----

    std::string PushMessage(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldPushPlayerId, WireFormat::FieldPushText, WireFormat::FieldPushCustom,
                        WireFormat::FieldPushClass, WireFormat::FieldPlayerId, WireFormat::FieldAccountName,
                        WireFormat::FieldDeviceHash},
                       {}});
        // The player to be told, which is the one value signed here; the sender is named by
        // FieldPlayerId and the account.
        const std::string& to = f.Get(WireFormat::FieldPushPlayerId);
        const RequestProof::SignedPlayer signedPlayer = CheckSignatureAs(f, {to});
        const int64_t player = ParseInteger(to);
        const std::string& text = f.Get(WireFormat::FieldPushText);
        const std::string& custom = f.Get(WireFormat::FieldPushCustom);
        const std::string& pushClass = f.Get(WireFormat::FieldPushClass);
        // Only length and UTF-8 are checked, not IsCleanText: the custom value has to contain the
        // line separator, and these texts leave in JSON through JsonEscape instead of in a reply
        // line.
        if (text.size() > kMaxTextLength || custom.size() > kMaxTextLength || pushClass.size() > 2 || !IsUtf8(text) ||
            !IsUtf8(custom))
            Refuse(kMalformed, 400);
        // A push tells a player of a game that the two share: its custom
        // value names the game after the kind and the line separator.
        const Player sender = AuthenticateAs(f, signedPlayer);
        const size_t separator = custom.find(WireFormat::LineSeparator);
        if (separator == std::string::npos)
            Refuse(kNotYourGame);
        // All that follows the first separator must be the game's number: a custom value of a
        // kind, the separator and "42" names game 42, while "42 x" there is malformed.
        const std::optional<Game> game = m_Store->FindGame(ParseInteger(custom.substr(separator + 1)));
        // The receiver must be the sender's opponent in that very game, so a player cannot push to
        // themselves or to a stranger by naming a game of their own.
        if (!game || !game->Has(sender.id) || game->OpponentOf(sender.id) != player)
            Refuse(kNotYourGame);
        if (!m_Store->AddPush(player, text, custom, pushClass, Now()))
            Refuse(kUnknownPlayer);
        return Line(1);
    }

    // The order of the members matters: the proofs are built on the store and the fault switch on
    // the options, so those are declared first. On destruction the order is reversed, and the HTTP
    // serving goes before the store that its handlers use.
    Options m_Options;
    std::unique_ptr<Store> m_Store;
    RequestProof m_Proof;
    // Filled in the constructor and only read afterwards, so Handle looks paths up without a lock.
    std::map<std::string, std::function<std::string(const FormBody&)>> m_Handlers;

public:
    std::unique_ptr<HttpServing> serving;
    FaultSwitch faults{m_Options.faults};
};

namespace
{

// Compares the text of the option and resolves no name; rfind(..., 0) == 0 means "starts with".
bool IsLoopback(const std::string& host)
{
    return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

} // namespace

// The options are judged before Impl is made, so a bad one throws before the store is opened.
// After that come the serving, the social service, which may still throw on its seed, and the
// routes. Nothing is served until Start or ListenAndServe is called.
Server::Server(const Options& options, const ServingLimits& limits)
{
    if (options.secret.empty())
        throw std::runtime_error("no shared secret: give one in the configuration file (secret = ...)");
    if (options.secret.size() > 32)
        throw std::runtime_error("the shared secret has more than 32 characters");
    if (options.database.empty())
        throw std::runtime_error("no database file (--database FILE)");
    // Two unequal answers mean that one of the pair is missing. Past this line an empty
    // certificate stands for plain HTTP.
    if (options.certificate.empty() != options.key.empty())
        throw std::runtime_error("HTTPS needs both a certificate (--cert) and its key (--key)");
    if (options.certificate.empty() && !IsLoopback(options.host))
        throw std::runtime_error("plain HTTP is served only on loopback; give --cert and --key to listen on " +
                                 options.host);
    for (const auto& [path, mode] : options.faults)
    {
        if (!FaultSwitch::IsMode(mode))
            throw std::runtime_error("unknown fault " + mode + " for " + path + " (garbage, cut, empty or nothing)");
        if (!IsLoopback(options.host))
            throw std::runtime_error("faults are taken only on loopback, for tests");
    }
    m_Impl = std::make_unique<Impl>(options);
    ServingOptions serving;
    serving.host = options.host;
    serving.port = options.port;
    serving.certificate = options.certificate;
    serving.key = options.key;
    serving.maxBodyBytes = options.maxBodyBytes;
    serving.limits = limits;
    // The polls, game loads and the front's own pages only read: their
    // workers never wait behind a move or a sign-in for the store's writer.
    for (const char* path :
         {WireFormat::PathStatus, WireFormat::PathGameDetails, WireFormat::PathPlayerDetails, WireFormat::PathLoadGame})
        serving.readOnlyPaths.push_back(std::string("/") + path);
    serving.readOnlyPaths.insert(serving.readOnlyPaths.end(), {"/health", "/metrics"});
    // Held requests of a fault wait on threads of their own.
    if (m_Impl->faults.HoldsRequests())
        serving.heldRequestThreads = FaultSwitch::kMaxHeld;
    m_Impl->serving = std::make_unique<HttpServing>(serving);
    httplib::Server& http = m_Impl->serving->Routes();
    // The routes of one method are tried in the order they are added. The social posts and the
    // pending pushes must come before the general pattern for posts below, which would otherwise
    // take them and answer 404 for an unknown path.
    RegisterSocialService(http, m_Impl->store(), GetSocialSeed());
    // The client's fetch of its pending pushes: a form post, so that the
    // session token travels in the body (a URL is logged by proxies).
    http.Post(std::string("/") + WireFormat::PathPendingPushes,
              [this](const httplib::Request& request, httplib::Response& response)
              {
                  // The reply starts out as a 400 and is replaced only if the body is a form and
                  // the content type says so. The type is compared by its beginning, so one with a
                  // charset after it passes.
                  const std::optional<FormBody> form = FormBody::Parse(request.body);
                  Reply reply{400, ""};
                  if (form &&
                      request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
                      reply = m_Impl->TakePendingPushes(*form);
                  response.status = reply.httpStatus;
                  response.set_content(reply.body, "application/json");
              });
    http.Post(R"(/(.+))",
              [this](const httplib::Request& request, httplib::Response& response)
              {
                  const std::string type = request.get_header_value("Content-Type");
                  // The path is passed as a view of a temporary string, which lives until the call
                  // to Handle has returned; do not split that expression so that the view outlives
                  // the string.
                  Reply reply;
                  if (type.rfind("application/x-www-form-urlencoded", 0) != 0)
                      reply = {400, std::string("0\n") + std::to_string(kMalformed) + "\n"};
                  else
                      reply = Handle(std::string_view(request.matches[1].str()), request.body);
                  // A test's fault on the path: the request was handled
                  // (and stored); its reply is spoiled or never sent.
                  if (m_Impl->faults.Spoil(request.matches[1].str(), reply))
                      m_Impl->faults.Hold(request.remote_addr, request.remote_port, reply);
                  response.status = reply.httpStatus;
                  response.set_content(reply.body, "text/plain; charset=utf-8");
              });
    // The period query is a GET, so the general pattern for posts above does not stand in its way.
    RegisterScoreRoutes(http);
}

Server::~Server()
{
    // The serving is stopped here, while the members that its handlers use are still whole.
    Stop();
}

int Server::Start()
{
    return m_Impl->serving->Start();
}

bool Server::ListenAndServe()
{
    return m_Impl->serving->ListenAndServe();
}

void Server::Stop()
{
    if (!m_Impl)
        return;
    // Requests held by a fault are let go before the serving stops, as their threads would
    // otherwise still be waiting while it shuts down.
    m_Impl->faults.Release();
    if (m_Impl->serving)
        m_Impl->serving->Stop();
}

// The same work as a post over HTTP, but without the content type check, the faults and the
// separate route of the pending pushes. The path has no leading slash.
Reply Server::Handle(std::string_view path, std::string_view body)
{
    return m_Impl->Handle(path, body);
}

} // namespace GameServer
