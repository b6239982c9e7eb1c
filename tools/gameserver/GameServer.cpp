#include "tools/gameserver/GameServer.h"

#include "tools/gameserver/FaultSwitch.h"
#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/GameServer.Address.h"
#include "tools/gameserver/GameServer.Lookup.h"
#include "tools/gameserver/GameServer.Scores.h"
#include "tools/gameserver/GameServer.Social.h"
#include "tools/gameserver/HttpServing.h"
#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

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

// Error codes of a refusal (status 0, the code on line 2).
enum ErrorCode
{
    kLoginRefused = 2,
    kUnknownPlayer = 3,
    kMissingGame = 4,
    kBadSignature = 6,
    kNameTaken = 7,
    kNotYourGame = 8,
    kOpponentFull = 9,
    kTurnKnown = 10,
    kNameSuggestions = 11,
    kMalformed = 12,
    kNoOpponent = 13,
    kNotYourTurn = 14,
};

namespace
{

constexpr int kMaxGamesPerList = 15;
constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxTextLength = 256;
constexpr int kMaxCandidates = 20;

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

[[noreturn]] void Refuse(int code, int httpStatus = 200)
{
    throw RefusalThrown{code, httpStatus};
}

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
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}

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
    if (text.size() > maxLength || !IsUtf8(text))
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '|' || c == '~' || c == ',')
            return false;
    return true;
}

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
        if (field.first == WireFormat::FieldClientVersion || field.first == WireFormat::FieldSignature)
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

struct Player
{
    int64_t id = -1;
    std::string name;
    std::string passwordHash;
    std::string deviceHash;
};

struct Game
{
    int64_t id = -1;
    int64_t player1 = 0, player2 = 0, turn = -1, endPlayer = 0, counter = 0, resultCount = 0;
    double resultValue = 0;
    std::string gameText, state;
    int64_t news1 = 0, news2 = 0, hidden1 = 0, hidden2 = 0, updated = 0;

    int64_t OpponentOf(int64_t player) const { return player == player1 ? player2 : player1; }
    bool Has(int64_t player) const { return player == player1 || player == player2; }
};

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

std::string Sha1Hex(std::string_view text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest)
    {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
    }
    return out;
}

class Server::Impl
{
public:
    explicit Impl(const Options& options)
        : m_Options(options)
        , m_Db(options.database)
    {
        using Handler = std::function<std::string(const FormBody&)>;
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
        RegisterScoreHandlers(m_Db, add);
        AddLookupHandlers(add, m_Db, m_Options.secret);
        AddAddressHandlers(add, m_Db, m_Options.secret);
    }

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
        std::lock_guard<std::mutex> lock(m_Mutex);
        try
        {
            return {200, handler->second(*form)};
        }
        catch (const RefusalThrown& refusal)
        {
            return {refusal.httpStatus, Line(0) + Line(refusal.code)};
        }
        catch (const MalformedScoreRequest&)
        {
            return {400, Line(0) + Line(kMalformed)};
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "vexil-server: %s\n", error.what());
            return {500, Line(0) + Line(kMalformed)};
        }
    }

    Reply TakePendingPushes(const std::string& playerText, const std::string& signature)
    {
        int64_t player = -1;
        try
        {
            player = ParseInteger(playerText);
        }
        catch (const RefusalThrown&)
        {
            return {400, ""};
        }
        if (!SignatureMatches(signature, {playerText, WireFormat::PathPendingPushes}))
            return {403, ""};
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string out;
        Database::Transaction transaction(m_Db);
        Database::Statement query(m_Db, "SELECT alert, custom FROM pushes WHERE player = ? AND delivered = 0 "
                                        "ORDER BY id");
        query.Bind(1, player);
        while (query.Step())
            out += "{\"aps\": {\"alert\": \"" + JsonEscape(query.Text(0)) + "\"}, \"customval\": \"" +
                   JsonEscape(query.Text(1)) + "\"}\n";
        Database::Statement mark(m_Db, "UPDATE pushes SET delivered = 1 WHERE player = ? AND delivered = 0");
        mark.Bind(1, player).Step();
        transaction.Commit();
        return {200, out};
    }

    const Options& options() const { return m_Options; }

private:
    // ---- signatures and players ----

    bool SignatureMatches(const std::string& signature, std::initializer_list<std::string> values) const
    {
        std::string input;
        for (const std::string& value : values)
            input += value;
        input += m_Options.secret;
        const std::string expected = Sha1Hex(input);
        return signature.size() == expected.size() &&
               CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
    }

    void CheckSignature(const FormBody& f, std::initializer_list<std::string> values) const
    {
        if (!SignatureMatches(f.Get(WireFormat::FieldSignature), values))
            Refuse(kBadSignature);
    }

    std::optional<Player> PlayerBy(const char* column, const std::string& text, int64_t id)
    {
        const std::string sql =
            std::string("SELECT id, name, password_hash, device_hash FROM players WHERE ") + column + " = ?";
        Database::Statement query(m_Db, sql.c_str());
        if (text.empty())
            query.Bind(1, id);
        else
            query.Bind(1, text);
        if (!query.Step())
            return std::nullopt;
        return Player{query.Int(0), query.Text(1), query.Text(2), query.Text(3)};
    }

    std::optional<Player> PlayerById(int64_t id) { return PlayerBy("id", "", id); }
    std::optional<Player> PlayerByName(const std::string& name) { return PlayerBy("name", name, 0); }

    // The account of a request: its password digest when the account has a
    // password and the request sends one, else the device it last signed in
    // from.
    Player Authenticate(const FormBody& f)
    {
        const std::optional<Player> player = PlayerByName(f.Get(WireFormat::FieldAccountName));
        if (!player)
            Refuse(kUnknownPlayer);
        const std::string& password = f.Get(WireFormat::FieldPasswordHash);
        if (!player->passwordHash.empty() && !password.empty())
        {
            if (password != player->passwordHash)
                Refuse(kLoginRefused);
        }
        else if (player->deviceHash != f.Get(WireFormat::FieldDeviceHash))
            Refuse(kLoginRefused);
        return *player;
    }

    // A request that names its own player both by identifier and by
    // account.
    Player AuthenticateAs(const FormBody& f)
    {
        Player player = Authenticate(f);
        if (ParseInteger(f.Get(WireFormat::FieldPlayerId)) != player.id)
            Refuse(kLoginRefused);
        return player;
    }

    static void CheckName(const std::string& name)
    {
        if (name.empty() || !IsCleanText(name, kMaxNameLength))
            Refuse(kMalformed, 400);
    }

    static void CheckDigest(const FormBody& f, const char* field)
    {
        if (f.Has(field) && !IsDigest(f.Get(field)))
            Refuse(kMalformed, 400);
    }

    int64_t ActiveGameCount(int64_t player)
    {
        Database::Statement query(m_Db, "SELECT (SELECT COUNT(*) FROM games WHERE player1 = ?1 AND turn != -1 AND "
                                        "hidden1 = 0) + (SELECT COUNT(*) FROM games WHERE player2 = ?1 AND turn != "
                                        "-1 AND hidden2 = 0)");
        query.Bind(1, player);
        query.Step();
        return query.Int(0);
    }

    Game LoadGameRow(int64_t id)
    {
        Database::Statement query(m_Db, "SELECT id, player1, player2, turn, end_player, counter, result_count, "
                                        "result_value, game_text, state, news1, news2, hidden1, hidden2, updated "
                                        "FROM games WHERE id = ?");
        query.Bind(1, id);
        if (!query.Step())
            Refuse(kMissingGame);
        Game g;
        g.id = query.Int(0);
        g.player1 = query.Int(1);
        g.player2 = query.Int(2);
        g.turn = query.Int(3);
        g.endPlayer = query.Int(4);
        g.counter = query.Int(5);
        g.resultCount = query.Int(6);
        g.resultValue = query.Real(7);
        g.gameText = query.Text(8);
        g.state = query.Text(9);
        g.news1 = query.Int(10);
        g.news2 = query.Int(11);
        g.hidden1 = query.Int(12);
        g.hidden2 = query.Int(13);
        g.updated = query.Int(14);
        return g;
    }

    Game GameOf(int64_t gameId, int64_t player)
    {
        Game game = LoadGameRow(gameId);
        if (!game.Has(player))
            Refuse(kNotYourGame);
        return game;
    }

    // The side's news flag is raised for the player who did not act.
    void SetGame(const Game& g)
    {
        Database::Statement update(m_Db, "UPDATE games SET turn = ?, end_player = ?, counter = ?, result_count = ?, "
                                         "result_value = ?, game_text = ?, state = ?, news1 = ?, news2 = ?, "
                                         "hidden1 = ?, hidden2 = ?, updated = ? WHERE id = ?");
        update.Bind(1, g.turn).Bind(2, g.endPlayer).Bind(3, g.counter).Bind(4, g.resultCount).Bind(5, g.resultValue);
        update.Bind(6, g.gameText).Bind(7, g.state).Bind(8, g.news1).Bind(9, g.news2).Bind(10, g.hidden1);
        update.Bind(11, g.hidden2).Bind(12, Now()).Bind(13, g.id);
        update.Step();
    }

    static void MarkNewsFor(Game& g, int64_t player)
    {
        if (player == g.player1)
            g.news1 = 1;
        else
            g.news2 = 1;
    }

    // ---- account requests ----

    std::string SignIn(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAppName, WireFormat::FieldAccountName, WireFormat::FieldDeviceHash},
                       {WireFormat::FieldPasswordHash}});
        const std::string& name = f.Get(WireFormat::FieldAccountName);
        const std::string& device = f.Get(WireFormat::FieldDeviceHash);
        CheckSignature(f, {name, device});
        CheckName(name);
        CheckDigest(f, WireFormat::FieldDeviceHash);
        CheckDigest(f, WireFormat::FieldPasswordHash);
        Database::Transaction transaction(m_Db);
        int64_t id = -1;
        if (std::optional<Player> player = PlayerByName(name))
        {
            const std::string& password = f.Get(WireFormat::FieldPasswordHash);
            const bool byPassword = !player->passwordHash.empty() && password == player->passwordHash;
            const bool byDevice = player->passwordHash.empty() && player->deviceHash == device;
            if (!byPassword && !byDevice)
                Refuse(kLoginRefused);
            Database::Statement update(m_Db, "UPDATE players SET device_hash = ? WHERE id = ?");
            update.Bind(1, device).Bind(2, player->id).Step();
            id = player->id;
        }
        else
            id = InsertPlayer(f);
        transaction.Commit();
        return Line(1) + Line(id) + Line(0);
    }

    int64_t InsertPlayer(const FormBody& f)
    {
        Database::Statement insert(m_Db, "INSERT INTO players (name, password_hash, device_hash, hardware_id, "
                                         "app_name, created) VALUES (?, ?, ?, ?, ?, ?)");
        insert.Bind(1, f.Get(WireFormat::FieldAccountName)).Bind(2, f.Get(WireFormat::FieldPasswordHash));
        insert.Bind(3, f.Get(WireFormat::FieldDeviceHash)).Bind(4, f.Get(WireFormat::FieldHardwareId));
        insert.Bind(5, f.Get(WireFormat::FieldAppName)).Bind(6, Now());
        insert.Step();
        return m_Db.LastInsertId();
    }

    std::string LinkIdentity(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldHardwareId, WireFormat::FieldDeviceHash,
                        WireFormat::FieldPlayerId},
                       {WireFormat::FieldPasswordHash, WireFormat::FieldSocialNetworkId, WireFormat::FieldGcPlayerId}});
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        const std::string& social = f.Get(WireFormat::FieldSocialNetworkId);
        const std::string& gc = f.Get(WireFormat::FieldGcPlayerId);
        if (!IsCleanText(social, kMaxTextLength) || !IsCleanText(gc, kMaxTextLength) ||
            (!f.Has(WireFormat::FieldSocialNetworkId) && !f.Has(WireFormat::FieldGcPlayerId)))
            Refuse(kMalformed, 400);
        Database::Transaction transaction(m_Db);
        const Player player = AuthenticateAs(f);
        if (f.Has(WireFormat::FieldSocialNetworkId))
            Database::Statement(m_Db, "UPDATE players SET social_id = ? WHERE id = ?")
                .Bind(1, social)
                .Bind(2, player.id)
                .Step();
        if (f.Has(WireFormat::FieldGcPlayerId))
            Database::Statement(m_Db, "UPDATE players SET gc_id = ? WHERE id = ?")
                .Bind(1, gc)
                .Bind(2, player.id)
                .Step();
        transaction.Commit();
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
        Database::Transaction transaction(m_Db);
        if (PlayerByName(name))
            Refuse(kNameTaken);
        const int64_t id = InsertPlayer(f);
        transaction.Commit();
        return Line(1) + Line(id);
    }

    // ---- game requests ----

    std::string CreateGame(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldOpponentId, WireFormat::FieldPlayerId, WireFormat::FieldGameCounter,
                        WireFormat::FieldResultCount, WireFormat::FieldResultValue, WireFormat::FieldGameText,
                        WireFormat::FieldFreshFlag},
                       {WireFormat::FieldEndOpponentId, WireFormat::FieldEndFlag, WireFormat::FieldStateData}});
        const std::string& own = f.Get(WireFormat::FieldPlayerId);
        const std::string& opponent = f.Get(WireFormat::FieldOpponentId);
        CheckSignature(f, {own, opponent});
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
        if (!IsCleanText(g.gameText, kMaxTextLength) || !IsBase64(g.state) ||
            fresh == f.Has(WireFormat::FieldStateData) || ended != f.Has(WireFormat::FieldEndOpponentId) ||
            g.player1 == g.player2)
            Refuse(kMalformed, 400);
        if (ended && ParseInteger(f.Get(WireFormat::FieldEndOpponentId)) != g.player2)
            Refuse(kMalformed, 400);
        Database::Transaction transaction(m_Db);
        if (!PlayerById(g.player1) || !PlayerById(g.player2))
            Refuse(kUnknownPlayer);
        if (ActiveGameCount(g.player2) >= kMaxGamesPerList)
            Refuse(kOpponentFull);
        // A fresh game waits for its creator's first move; a game created
        // with a move waits for the opponent; an ended one for the
        // opponent's confirmation.
        g.turn = fresh ? g.player1 : g.player2;
        g.endPlayer = ended ? g.player2 : 0;
        g.news2 = fresh ? 0 : 1;
        Database::Statement insert(m_Db, "INSERT INTO games (player1, player2, turn, end_player, counter, "
                                         "result_count, result_value, game_text, state, news2, updated) VALUES "
                                         "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, g.player1).Bind(2, g.player2).Bind(3, g.turn).Bind(4, g.endPlayer).Bind(5, g.counter);
        insert.Bind(6, g.resultCount).Bind(7, g.resultValue).Bind(8, g.gameText).Bind(9, g.state);
        insert.Bind(10, g.news2).Bind(11, Now());
        insert.Step();
        const int64_t id = m_Db.LastInsertId();
        transaction.Commit();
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
        const std::string& gameText = f.Get(WireFormat::FieldGameId);
        const std::string& counterText = f.Get(WireFormat::FieldGameCounter);
        CheckSignature(
            f, {f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldDeviceHash), gameText, counterText});
        const int64_t gameId = ParseInteger(gameText);
        const int64_t counter = ParseInteger(counterText);
        const bool ended = f.Has(WireFormat::FieldEndFlag);
        const std::string& state = f.Get(WireFormat::FieldStateData);
        if (!IsBase64(state) || !IsCleanText(f.Get(WireFormat::FieldGameText), kMaxTextLength) ||
            ended != f.Has(WireFormat::FieldEndOpponentId))
            Refuse(kMalformed, 400);
        const int64_t resultCount = ParseCount(f.Get(WireFormat::FieldResultCount));
        const double resultValue = ParseReal(f.Get(WireFormat::FieldResultValue));
        Database::Transaction transaction(m_Db);
        const Player player = AuthenticateAs(f);
        Game g = GameOf(gameId, player.id);
        if (counter <= g.counter)
            Refuse(kTurnKnown);
        if (g.turn != player.id || g.endPlayer != 0)
            Refuse(kNotYourTurn);
        const int64_t opponent = g.OpponentOf(player.id);
        if (ended && ParseInteger(f.Get(WireFormat::FieldEndOpponentId)) != opponent)
            Refuse(kMalformed, 400);
        g.counter = counter;
        g.resultCount = resultCount;
        g.resultValue = resultValue;
        g.state = state;
        g.gameText = f.Get(WireFormat::FieldGameText);
        g.turn = opponent;
        g.endPlayer = ended ? opponent : 0;
        MarkNewsFor(g, opponent);
        SetGame(g);
        transaction.Commit();
        return std::string("1") + WireFormat::TokenSeparator + WireFormat::MarkerIgnored + "0" +
               WireFormat::LineSeparator;
    }

    std::string LoadGame(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldPlayerId, WireFormat::FieldGameId}, {}});
        const std::string& own = f.Get(WireFormat::FieldPlayerId);
        const std::string& gameText = f.Get(WireFormat::FieldGameId);
        CheckSignature(f, {own, gameText});
        const int64_t player = ParseInteger(own);
        const Game g = GameOf(ParseInteger(gameText), player);
        const bool news = player == g.player1 ? g.news1 != 0 : g.news2 != 0;
        const char* sep = WireFormat::TokenSeparator;
        std::string out = "1";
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
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        const int64_t gameId = ParseInteger(f.Get(WireFormat::FieldGameId));
        Database::Transaction transaction(m_Db);
        const Player player = AuthenticateAs(f);
        Game g = GameOf(gameId, player.id);
        if (g.endPlayer != player.id && g.turn != -1)
            Refuse(kNotYourTurn);
        g.turn = -1;
        SetGame(g);
        transaction.Commit();
        return Line(1);
    }

    // Acknowledge (12), remove (13) or end early (14) a game of the player.
    std::string GameAction(const FormBody& f, int request)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldHardwareId, WireFormat::FieldDeviceHash,
                        WireFormat::FieldPlayerId, WireFormat::FieldGameId},
                       {WireFormat::FieldPasswordHash}});
        CheckSignature(f, {f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldDeviceHash)});
        const int64_t gameId = ParseInteger(f.Get(WireFormat::FieldGameId));
        Database::Transaction transaction(m_Db);
        const Player player = AuthenticateAs(f);
        Game g = GameOf(gameId, player.id);
        const bool first = player.id == g.player1;
        if (request == 12)
            (first ? g.news1 : g.news2) = 0;
        else if (request == 13)
            (first ? g.hidden1 : g.hidden2) = 1;
        else
        {
            // Ending early hands the game to the opponent, who confirms it.
            if (g.turn == -1 || g.endPlayer != 0)
                Refuse(kNotYourTurn);
            const int64_t opponent = g.OpponentOf(player.id);
            g.turn = opponent;
            g.endPlayer = opponent;
            MarkNewsFor(g, opponent);
        }
        SetGame(g);
        transaction.Commit();
        return Line(1);
    }

    // ---- opponent requests ----

    struct Candidate
    {
        int64_t id;
        std::string name;
    };

    std::optional<Candidate> PickOpponent(const char* where, const std::string& key)
    {
        // The player with the fewest games waiting on either side.
        const std::string sql =
            std::string("SELECT p.id, p.name FROM players p WHERE ") + where +
            " ORDER BY (SELECT COUNT(*) FROM games g WHERE (g.player1 = p.id OR g.player2 = p.id) AND g.turn != -1), "
            "p.id LIMIT 1";
        Database::Statement query(m_Db, sql.c_str());
        query.Bind(1, key);
        if (!query.Step())
            return std::nullopt;
        return Candidate{query.Int(0), query.Text(1)};
    }

    std::string MatchAccount(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId}, {}});
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        const Player player = AuthenticateAs(f);
        const std::optional<Candidate> opponent = PickOpponent("p.name != ?", player.name);
        if (!opponent)
            Refuse(kNoOpponent);
        return Line(1) + Line(opponent->id) + Line(ActiveGameCount(opponent->id)) + Line(opponent->name);
    }

    std::string MatchDevice(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldDeviceHash}, {}});
        const std::string& device = f.Get(WireFormat::FieldDeviceHash);
        CheckSignature(f, {device});
        CheckDigest(f, WireFormat::FieldDeviceHash);
        const std::optional<Candidate> opponent = PickOpponent("p.device_hash != ?", device);
        if (!opponent)
            Refuse(kNoOpponent);
        return Line(1) + Line(opponent->id) + Line(opponent->name);
    }

    std::string Search(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId,
                        WireFormat::FieldSearchText},
                       {WireFormat::FieldSearchHash}});
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        const std::string& text = f.Get(WireFormat::FieldSearchText);
        if (text.size() > kMaxNameLength || f.Has(WireFormat::FieldSearchHash) != !text.empty() ||
            (!text.empty() && f.Get(WireFormat::FieldSearchHash) != Sha1Hex(text)))
            Refuse(kMalformed, 400);
        const Player player = AuthenticateAs(f);
        // The search text is a literal: LIKE's wildcards in it are escaped.
        std::string pattern = "%";
        for (char c : text)
        {
            if (c == '%' || c == '_' || c == '\\')
                pattern.push_back('\\');
            pattern.push_back(c);
        }
        pattern += "%";
        Database::Statement query(m_Db, "SELECT id, name FROM players WHERE id != ? AND name LIKE ? ESCAPE '\\' "
                                        "ORDER BY name LIMIT ?");
        query.Bind(1, player.id).Bind(2, pattern).Bind(3, static_cast<int64_t>(kMaxCandidates));
        std::vector<Candidate> found;
        while (query.Step())
            found.push_back({query.Int(0), query.Text(1)});
        std::string out = Line(1) + Line(static_cast<int64_t>(found.size()));
        for (const Candidate& candidate : found)
            out += Line(candidate.id) + Line(ActiveGameCount(candidate.id)) + Line(candidate.name);
        return out;
    }

    std::string OpponentDetails(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldPlayerId,
                        WireFormat::FieldTargetPlayerId},
                       {}});
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        const int64_t target = ParseInteger(f.Get(WireFormat::FieldTargetPlayerId));
        AuthenticateAs(f);
        const std::optional<Player> opponent = PlayerById(target);
        if (!opponent)
            Refuse(kUnknownPlayer);
        return Line(1) + Line(opponent->name) + Line(ActiveGameCount(target));
    }

    // ---- the status poll ----

    Player PollPlayer(const FormBody& f, const char* listField)
    {
        RequestShape shape{{WireFormat::FieldPlayerId, WireFormat::FieldAccountName, WireFormat::FieldDeviceHash}, {}};
        if (listField)
            shape.required.push_back(listField);
        CheckShape(f, shape);
        CheckSignature(f, {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                           f.Get(WireFormat::FieldDeviceHash)});
        return AuthenticateAs(f);
    }

    static std::vector<int64_t> ParseIdList(const std::string& text, char separator, size_t limit)
    {
        std::vector<int64_t> ids;
        if (text.empty())
            return ids;
        size_t start = 0;
        while (start <= text.size())
        {
            size_t end = text.find(separator, start);
            if (end == std::string::npos)
                end = text.size();
            ids.push_back(ParseInteger(text.substr(start, end - start)));
            if (ids.size() > limit)
                Refuse(kMalformed, 400);
            start = end + 1;
        }
        return ids;
    }

    std::string Status(const FormBody& f)
    {
        const Player player = PollPlayer(f, nullptr);
        Database::Statement query(m_Db, "SELECT id FROM games WHERE player1 = ?1 AND hidden1 = 0 UNION ALL "
                                        "SELECT id FROM games WHERE player2 = ?1 AND hidden2 = 0 ORDER BY 1 DESC "
                                        "LIMIT ?2");
        query.Bind(1, player.id).Bind(2, static_cast<int64_t>(3 * kMaxGamesPerList));
        std::string ids;
        while (query.Step())
        {
            if (!ids.empty())
                ids += WireFormat::GameIdSeparator;
            ids += std::to_string(query.Int(0));
        }
        return Line(1) + Line(m_Options.pollIntervalSeconds) + Line(ids);
    }

    std::string GameDetails(const FormBody& f)
    {
        const Player player = PollPlayer(f, WireFormat::FieldPollGameIdList);
        const std::vector<int64_t> ids =
            ParseIdList(f.Get(WireFormat::FieldPollGameIdList), WireFormat::GameIdSeparator[0], 3 * kMaxGamesPerList);
        std::string out;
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
            out += Line(1);
            out += Line(g.gameText);
            out += Line("");
            out += Line(g.player1) + Line(g.player2) + Line(g.turn);
            out += Line(first ? g.news1 : g.news2);
            out += Line(g.endPlayer) + Line(g.resultCount);
            out += Line(opponent ? opponent->name : std::string());
            out += Line(0) + Line(0);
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
            Database::Statement query(m_Db, "SELECT label, value3, real1, real2, real3, notice FROM players "
                                            "WHERE id = ?");
            query.Bind(1, id);
            if (!query.Step())
            {
                out += Line("0");
                continue;
            }
            const char* sep = WireFormat::TokenSeparator;
            std::string line = "1";
            line += sep + std::string(WireFormat::MarkerPlayerId) + std::to_string(id);
            line += sep + std::string(WireFormat::MarkerPlayerValue1) + std::to_string(ActiveGameCount(id));
            line += sep + std::string(WireFormat::MarkerPlayerValue2) + std::to_string(FinishedGameCount(id));
            line += sep + std::string(WireFormat::MarkerPlayerLabel) + query.Text(0);
            line += sep + std::string(WireFormat::MarkerPlayerValue3) + std::to_string(query.Int(1));
            line += sep + std::string(WireFormat::MarkerPlayerReal1) + RealText(query.Real(2));
            line += sep + std::string(WireFormat::MarkerPlayerReal2) + RealText(query.Real(3));
            line += sep + std::string(WireFormat::MarkerPlayerReal3) + RealText(query.Real(4));
            line += sep + std::string(WireFormat::MarkerNotice) + std::to_string(query.Int(5));
            out += Line(line);
        }
        return out;
    }

    int64_t FinishedGameCount(int64_t player)
    {
        Database::Statement query(m_Db, "SELECT (SELECT COUNT(*) FROM games WHERE player1 = ?1 AND turn = -1) + "
                                        "(SELECT COUNT(*) FROM games WHERE player2 = ?1 AND turn = -1)");
        query.Bind(1, player);
        query.Step();
        return query.Int(0);
    }

    // ---- pushes ----

    std::string PushMessage(const FormBody& f)
    {
        CheckShape(f, {{WireFormat::FieldPushPlayerId, WireFormat::FieldPushText, WireFormat::FieldPushCustom,
                        WireFormat::FieldPushClass},
                       {}});
        const std::string& to = f.Get(WireFormat::FieldPushPlayerId);
        CheckSignature(f, {to});
        const int64_t player = ParseInteger(to);
        const std::string& text = f.Get(WireFormat::FieldPushText);
        const std::string& custom = f.Get(WireFormat::FieldPushCustom);
        const std::string& pushClass = f.Get(WireFormat::FieldPushClass);
        if (text.size() > kMaxTextLength || custom.size() > kMaxTextLength || pushClass.size() > 2 || !IsUtf8(text) ||
            !IsUtf8(custom))
            Refuse(kMalformed, 400);
        Database::Transaction transaction(m_Db);
        if (!PlayerById(player))
            Refuse(kUnknownPlayer);
        Database::Statement insert(m_Db, "INSERT INTO pushes (player, alert, custom, class, created) VALUES "
                                         "(?, ?, ?, ?, ?)");
        insert.Bind(1, player).Bind(2, text).Bind(3, custom).Bind(4, pushClass).Bind(5, Now()).Step();
        transaction.Commit();
        return Line(1);
    }

    Options m_Options;
    Database m_Db;
    std::mutex m_Mutex;
    std::map<std::string, std::function<std::string(const FormBody&)>> m_Handlers;

public:
    std::unique_ptr<HttpServing> serving;
    FaultSwitch faults{m_Options.faults};
};

namespace
{

bool IsLoopback(const std::string& host)
{
    return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

} // namespace

Server::Server(const Options& options, const ServingLimits& limits)
{
    if (options.secret.empty())
        throw std::runtime_error("no shared secret: give one in the configuration file (secret = ...)");
    if (options.secret.size() > 32)
        throw std::runtime_error("the shared secret has more than 32 characters");
    if (options.database.empty())
        throw std::runtime_error("no database file (--database FILE)");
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
    // Held requests of a fault wait on threads of their own.
    if (m_Impl->faults.HoldsRequests())
        serving.heldRequestThreads = FaultSwitch::kMaxHeld;
    m_Impl->serving = std::make_unique<HttpServing>(serving);
    httplib::Server& http = m_Impl->serving->Routes();
    RegisterSocialService(http, options.database, GetSocialSeed());
    http.Post(R"(/(.+))",
              [this](const httplib::Request& request, httplib::Response& response)
              {
                  const std::string type = request.get_header_value("Content-Type");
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
    RegisterScoreRoutes(http);
    http.Get(std::string("/") + WireFormat::PathPendingPushes,
             [this](const httplib::Request& request, httplib::Response& response)
             {
                 const Reply reply = TakePendingPushes(request.get_param_value(WireFormat::FieldPlayerId),
                                                       request.get_param_value(WireFormat::FieldSignature));
                 response.status = reply.httpStatus;
                 response.set_content(reply.body, "application/json");
             });
}

Server::~Server()
{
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
    m_Impl->faults.Release();
    if (m_Impl->serving)
        m_Impl->serving->Stop();
}

Reply Server::Handle(std::string_view path, std::string_view body)
{
    return m_Impl->Handle(path, body);
}

Reply Server::TakePendingPushes(const std::string& playerId, const std::string& signature)
{
    return m_Impl->TakePendingPushes(playerId, signature);
}

} // namespace GameServer
