// server-load: plays the game's clients against a running vexil-server on
// this machine and says how it held up.
//
//   server-load --port PORT --config SERVER.CONF [--pollers N] [--movers N]
//               [--requests N] [--duration SECONDS] [--think-ms MS]
//               [--signin-every N] [--slowloris N] [--slow-bodies N]
//               [--idle N] [--addresses N] [--ledger FILE]
//   server-load --port PORT --config SERVER.CONF --verify LEDGER
//
// Pollers sign in and then poll their status (signing in again every
// --signin-every polls); movers each play one game between two players of
// their own, one signed turn after the other. Every client stops after
// --requests requests or --duration seconds, whichever comes first. The
// slow sockets are held open meanwhile: slowloris sockets send a header
// line now and then and never end the head, slow bodies send one byte of
// their body a second, idle sockets send nothing; each is opened again when
// the server closes it. Traffic goes to 127.0.0.1 only; each client speaks
// from an address of its own in 127.0.0.0/8 (as many as --addresses), as
// players on the internet would. A client that asks again as soon as it is
// answered passes the server's per-address request rate, meant for
// players: measure such runs against a server started with
// "unlimited_addresses = 127.0.0.0/8".
//
// At the end it prints the requests, errors, throughput and the p50, p99,
// p99.9 and max latency of each kind, and the moves the server acknowledged
// against the moves it has stored (read back through game/load). --ledger
// writes the acknowledged moves to a file; --verify reads such a file and
// checks them against the server (after a restart, say). It exits with 0
// when every request was answered and none refused, and no acknowledged
// move was lost; 1 otherwise.
//
// The signing secret is read from the server's configuration file, never
// from the command line.

#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/WireFormat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Settings
{
    int port = 0;
    std::string secret;
    int pollers = 100;
    int movers = 0;
    int requests = 20;
    double duration = 60;
    int thinkMs = 0;
    int signinEvery = 20;
    int slowloris = 0;
    int slowBodies = 0;
    int idle = 0;
    int addresses = 0; // 0: one per client
    std::string ledger;
    std::string verify;
    std::string tag;
};

Settings g_Settings;
std::atomic<bool> g_Stop{false};

std::string Encode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string Form(const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + Encode(name) + "=" + Encode(value);
    return body;
}

// The request's proof, as the game's client adds it last: its time, a new
// nonce (16 random bytes in hexadecimal, as the client's: nonces that came
// in order would all land on one page of the database's index), the session
// of the player's sign-in (when there is one) and the signature over the
// values, the time and the nonce.
Fields Signed(Fields fields, std::initializer_list<std::string> values, const std::string& session = "")
{
    thread_local std::mt19937_64 random{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
    const std::string when = std::to_string(static_cast<long long>(std::time(nullptr)));
    char nonce[40];
    const uint64_t high = random(), low = random();
    std::snprintf(nonce, sizeof(nonce), "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    fields.push_back({WireFormat::FieldRequestTime, when});
    fields.push_back({WireFormat::FieldNonce, nonce});
    if (!session.empty())
        fields.push_back({WireFormat::FieldSession, session});
    fields.push_back({WireFormat::FieldSignature, GameServer::Signature(values, when, nonce, g_Settings.secret)});
    return fields;
}

// Source addresses in 127.0.0.0/8: 127.<block>.<high>.<low>.
std::string SourceAddress(int block, int index)
{
    const int count = g_Settings.addresses > 0 ? g_Settings.addresses : 1 << 20;
    index %= count;
    return "127." + std::to_string(block) + "." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

int Connect(const std::string& source)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(g_Settings.port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

struct Answer
{
    int status = 0; // 0: no answer (the error says why)
    std::string body;
    std::string error;
};

// One client's keep-alive connection, opened again when it breaks.
class Client
{
public:
    explicit Client(std::string source)
        : m_Source(std::move(source))
    {
    }
    ~Client() { Drop(); }

    Answer Post(const std::string& path, const std::string& body)
    {
        return Exchange("POST /" + path +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
    }

private:
    Answer Exchange(const std::string& request)
    {
        Answer answer;
        if (m_Fd < 0)
        {
            m_Fd = Connect(m_Source);
            if (m_Fd < 0)
            {
                // A server that is down is tried again in a while, not in
                // a tight loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                answer.error = "connect";
                return answer;
            }
        }
        if (!SendAll(request))
        {
            Drop();
            answer.error = "send";
            return answer;
        }
        // The head, then a body of its Content-Length.
        std::string data;
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!Receive(data, answer))
                return answer;
        const std::string head = data.substr(0, headEnd);
        answer.status = std::atoi(head.c_str() + std::min<size_t>(9, head.size()));
        std::smatch match;
        size_t length = 0;
        if (std::regex_search(head, match, std::regex("\r\nContent-Length: *([0-9]+)", std::regex::icase)))
            length = std::stoul(match[1]);
        while (data.size() < headEnd + 4 + length)
            if (!Receive(data, answer))
                return answer;
        answer.body = data.substr(headEnd + 4, length);
        if (head.find("Connection: close") != std::string::npos)
            Drop();
        return answer;
    }

    bool SendAll(const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size())
        {
            const ssize_t n = send(m_Fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    bool Receive(std::string& data, Answer& answer)
    {
        char buffer[16384];
        const ssize_t n = recv(m_Fd, buffer, sizeof(buffer), 0);
        if (n > 0)
        {
            data.append(buffer, static_cast<size_t>(n));
            return true;
        }
        answer.status = 0;
        answer.error = n == 0 ? "closed" : (errno == EAGAIN || errno == EWOULDBLOCK) ? "timeout" : "reset";
        Drop();
        return false;
    }

    void Drop()
    {
        if (m_Fd >= 0)
            close(m_Fd);
        m_Fd = -1;
    }

    std::string m_Source;
    int m_Fd = -1;
};

// Latencies and errors of one kind of request.
struct Tally
{
    std::vector<double> milliseconds;
    std::map<std::string, int> errors;
};

std::mutex g_TallyMutex;
std::map<std::string, Tally> g_Tallies;

// The head of a refusal's reply.
constexpr char kRefused[] = "0\n";

struct LocalTally
{
    std::map<std::string, Tally> kinds;

    Answer Time(Client& client, const std::string& kind, const std::string& path, const Fields& fields)
    {
        const Clock::time_point start = Clock::now();
        Answer answer = client.Post(path, Form(fields));
        Tally& tally = kinds[kind];
        tally.milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (answer.status == 0)
            tally.errors[answer.error]++;
        else if (answer.status != 200)
            tally.errors["http " + std::to_string(answer.status)]++;
        else if (answer.body.rfind(kRefused, 0) == 0)
        {
            // Status 0: a refusal, its code on the next line.
            const size_t end = answer.body.find('\n', sizeof(kRefused) - 1);
            tally.errors["refused " + answer.body.substr(sizeof(kRefused) - 1, end - (sizeof(kRefused) - 1))]++;
        }
        return answer;
    }

    ~LocalTally()
    {
        std::lock_guard<std::mutex> lock(g_TallyMutex);
        for (auto& [kind, tally] : kinds)
        {
            Tally& all = g_Tallies[kind];
            all.milliseconds.insert(all.milliseconds.end(), tally.milliseconds.begin(), tally.milliseconds.end());
            for (const auto& [error, count] : tally.errors)
                all.errors[error] += count;
        }
    }
};

struct Player
{
    std::string name, device, id, session;
    std::string DeviceHash() const { return GameServer::Sha1Hex(device); }
};

Fields SignInFields(const Player& p)
{
    return Signed({{WireFormat::FieldClientVersion, "1"},
                   {WireFormat::FieldAppName, "Vexil"},
                   {WireFormat::FieldAccountName, p.name},
                   {WireFormat::FieldDeviceHash, p.DeviceHash()}},
                  {p.name, p.DeviceHash()});
}

Fields PollFields(const Player& p)
{
    return Signed({{WireFormat::FieldClientVersion, "1"},
                   {WireFormat::FieldPlayerId, p.id},
                   {WireFormat::FieldAccountName, p.name},
                   {WireFormat::FieldDeviceHash, p.DeviceHash()}},
                  {p.id, p.name, p.DeviceHash()}, p.session);
}

Fields TurnFields(const Player& p, const std::string& game, int64_t counter)
{
    const std::string text = std::to_string(counter);
    return Signed({{WireFormat::FieldClientVersion, "1"},
                   {WireFormat::FieldAccountName, p.name},
                   {WireFormat::FieldDeviceHash, p.DeviceHash()},
                   {WireFormat::FieldGameId, game},
                   {WireFormat::FieldPlayerId, p.id},
                   {WireFormat::FieldGameCounter, text},
                   {WireFormat::FieldResultCount, "20"},
                   {WireFormat::FieldResultValue, "1.25"},
                   {WireFormat::FieldStateData, "AAEC"},
                   {WireFormat::FieldGameText, "classic"}},
                  {p.name, p.DeviceHash(), game, text}, p.session);
}

Fields LoadFields(const Player& p, const std::string& game)
{
    return Signed({{WireFormat::FieldClientVersion, "1"},
                   {WireFormat::FieldPlayerId, p.id},
                   {WireFormat::FieldGameId, game},
                   {WireFormat::FieldAccountName, p.name},
                   {WireFormat::FieldDeviceHash, p.DeviceHash()}},
                  {p.id, game}, p.session);
}

bool SignIn(LocalTally& tally, Client& client, Player& p, const char* kind = "signin")
{
    const Answer answer = tally.Time(client, kind, WireFormat::PathSignIn, SignInFields(p));
    std::smatch match;
    if (answer.status != 200 ||
        !std::regex_match(answer.body, match, std::regex("1\n([0-9]+)\n0\n([0-9a-f]+)\n[0-9]+\n")))
        return false;
    p.id = match[1];
    p.session = match[2];
    return true;
}

// The counter stored for a game; -1 when it cannot be read.
int64_t StoredCounter(LocalTally& tally, Client& client, const Player& p, const std::string& game)
{
    const Answer answer = tally.Time(client, "load", WireFormat::PathLoadGame, LoadFields(p, game));
    std::smatch match;
    if (answer.status != 200 || !std::regex_search(answer.body, match, std::regex("\\|~ct([0-9]+)")))
        return -1;
    return std::stoll(match[1]);
}

bool TimeLeft(Clock::time_point end)
{
    return !g_Stop && Clock::now() < end;
}

void Think()
{
    if (g_Settings.thinkMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_Settings.thinkMs));
}

// Every client signs in (and a mover makes its game) first; the play begins
// when all are ready, each client at its own moment within one pause, as
// players are spread over time.
std::atomic<int> g_Ready{0};
std::atomic<int> g_Clients{0};
Clock::time_point g_PlayStart;
std::mutex g_StartMutex;

void WaitForEveryone(int index, Clock::time_point end)
{
    g_Ready++;
    while (g_Ready < g_Clients && TimeLeft(end))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        std::lock_guard<std::mutex> lock(g_StartMutex);
        if (g_PlayStart == Clock::time_point())
            g_PlayStart = Clock::now();
    }
    if (g_Settings.thinkMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds((index * 7919) % g_Settings.thinkMs));
}

void Poller(int index, Clock::time_point end)
{
    LocalTally tally;
    Client client(SourceAddress(1, index));
    Player p{"lp" + g_Settings.tag + std::to_string(index), "load-device-" + std::to_string(index), "", ""};
    const bool signedIn = SignIn(tally, client, p, "first signin");
    WaitForEveryone(index, end);
    if (!signedIn)
        return;
    for (int done = 1; done < g_Settings.requests && TimeLeft(end); ++done)
    {
        Think();
        if (g_Settings.signinEvery > 0 && done % g_Settings.signinEvery == 0)
            SignIn(tally, client, p);
        else
            tally.Time(client, "poll", WireFormat::PathStatus, PollFields(p));
    }
}

struct GameRecord
{
    Player a, b;
    std::string game;
    int64_t acknowledged = 0;     // moves acknowledged
    int64_t lastAcknowledged = 0; // the counter of the last one
};

std::mutex g_GamesMutex;
std::vector<GameRecord> g_Games;

void Mover(int index, Clock::time_point end)
{
    LocalTally tally;
    Client client(SourceAddress(2, index));
    GameRecord record;
    record.a = {"lma" + g_Settings.tag + std::to_string(index), "load-a-" + std::to_string(index), "", ""};
    record.b = {"lmb" + g_Settings.tag + std::to_string(index), "load-b-" + std::to_string(index), "", ""};
    if (!SignIn(tally, client, record.a, "first signin") || !SignIn(tally, client, record.b, "first signin"))
    {
        WaitForEveryone(index, end);
        return;
    }
    const Answer created = tally.Time(client, "first create", WireFormat::PathCreateGame,
                                      Signed({{WireFormat::FieldClientVersion, "1"},
                                              {WireFormat::FieldOpponentId, record.b.id},
                                              {WireFormat::FieldPlayerId, record.a.id},
                                              {WireFormat::FieldAccountName, record.a.name},
                                              {WireFormat::FieldDeviceHash, record.a.DeviceHash()},
                                              {WireFormat::FieldGameCounter, "0"},
                                              {WireFormat::FieldResultCount, "0"},
                                              {WireFormat::FieldResultValue, "0"},
                                              {WireFormat::FieldGameText, "classic"},
                                              {WireFormat::FieldFreshFlag, "1"}},
                                             {record.a.id, record.b.id}, record.a.session));
    std::smatch match;
    const bool made = created.status == 200 && std::regex_search(created.body, match, std::regex("~ng([0-9]+)"));
    WaitForEveryone(index, end);
    if (!made)
        return;
    record.game = match[1];
    // A fresh game waits for its creator; the players then take turns, the
    // counter going up by one a move.
    int64_t counter = 0;
    for (int done = 3; done < g_Settings.requests && TimeLeft(end); ++done)
    {
        Think();
        const Player& side = counter % 2 == 0 ? record.a : record.b;
        const Answer answer =
            tally.Time(client, "move", WireFormat::PathSubmitTurn, TurnFields(side, record.game, counter + 1));
        if (answer.status == 200 && answer.body.rfind("1|", 0) == 0)
        {
            ++counter;
            ++record.acknowledged;
            record.lastAcknowledged = counter;
            continue;
        }
        // Unanswered or refused: whether it was stored, the server says.
        while (TimeLeft(end))
        {
            const int64_t stored = StoredCounter(tally, client, record.a, record.game);
            if (stored >= 0)
            {
                counter = stored;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::lock_guard<std::mutex> lock(g_GamesMutex);
    g_Games.push_back(record);
}

// A socket that holds a connection open as cheaply as it can for the
// client, as long as the run lasts.
void SlowSocket(const char* kind, int index, Clock::time_point end, std::atomic<int>& reopened)
{
    const std::string source = SourceAddress(3, index);
    while (TimeLeft(end))
    {
        const int fd = Connect(source);
        if (fd < 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        std::string start;
        if (std::strcmp(kind, "slowloris") == 0)
            start = "POST /signin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        else if (std::strcmp(kind, "slow-body") == 0)
            start = "POST /signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: 100000\r\n\r\n";
        bool open = start.empty() || send(fd, start.data(), start.size(), MSG_NOSIGNAL) > 0;
        int tick = 0;
        while (open && TimeLeft(end))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (++tick % 10 != 0)
                continue;
            // Every second: a header line or a byte of body, or a look
            // whether the server let an idle socket go.
            if (std::strcmp(kind, "slowloris") == 0)
                open = send(fd, "X-a: b\r\n", 8, MSG_NOSIGNAL) > 0;
            else if (std::strcmp(kind, "slow-body") == 0)
                open = send(fd, "a", 1, MSG_NOSIGNAL) > 0;
            char c;
            const ssize_t got = recv(fd, &c, 1, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                open = false;
            else if (got > 0)
                open = false; // a refusal: the server ends it
        }
        close(fd);
        if (!open)
            reopened++;
    }
}

double Percentile(std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[at];
}

// The set-up's requests (kinds "first ...") before the play, then the
// play's, with its throughput. Returns the requests that failed or were
// refused, set-up and play.
size_t Report(double seconds)
{
    std::printf("%-13s %9s %7s %9s %8s %8s %8s %8s\n", "kind", "requests", "errors", "req/s", "p50 ms", "p99 ms",
                "p99.9 ms", "max ms");
    size_t total = 0, totalErrors = 0;
    std::map<std::string, int> errors;
    for (auto& [kind, tally] : g_Tallies)
    {
        std::sort(tally.milliseconds.begin(), tally.milliseconds.end());
        size_t failed = 0;
        for (const auto& [error, count] : tally.errors)
        {
            failed += static_cast<size_t>(count);
            errors[error] += count;
        }
        const bool setUp = kind.rfind("first ", 0) == 0;
        if (!setUp)
        {
            total += tally.milliseconds.size();
            totalErrors += failed;
        }
        char rate[32] = "-";
        if (!setUp)
            std::snprintf(rate, sizeof(rate), "%.0f", static_cast<double>(tally.milliseconds.size()) / seconds);
        std::printf("%-13s %9zu %7zu %9s %8.1f %8.1f %8.1f %8.1f\n", kind.c_str(), tally.milliseconds.size(), failed,
                    rate, Percentile(tally.milliseconds, 0.5), Percentile(tally.milliseconds, 0.99),
                    Percentile(tally.milliseconds, 0.999), tally.milliseconds.empty() ? 0 : tally.milliseconds.back());
    }
    std::printf("play          %9zu %7zu %9.0f  in %.1f s\n", total, totalErrors, static_cast<double>(total) / seconds,
                seconds);
    size_t failed = 0;
    if (!errors.empty())
    {
        std::printf("errors:");
        for (const auto& [error, count] : errors)
        {
            std::printf(" %s %d;", error.c_str(), count);
            failed += static_cast<size_t>(count);
        }
        std::printf("\n");
    }
    return failed;
}

// Reads back the stored counter of every game; prints the comparison and
// returns the acknowledged moves the server lost.
int64_t Verify(const std::vector<GameRecord>& games)
{
    LocalTally tally;
    Client client(SourceAddress(4, 0));
    int64_t acknowledged = 0, stored = 0, lost = 0, unreadable = 0;
    for (GameRecord record : games)
    {
        acknowledged += record.acknowledged;
        int64_t counter = -1;
        for (int attempt = 0; attempt < 20 && counter < 0; ++attempt)
        {
            // The ledger keeps no session: the player signs in again
            // (the server may have been started again since).
            if (!record.a.session.empty() || SignIn(tally, client, record.a))
                counter = StoredCounter(tally, client, record.a, record.game);
            if (counter < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (counter < 0)
        {
            ++unreadable;
            lost += record.lastAcknowledged;
            continue;
        }
        stored += counter;
        lost += std::max<int64_t>(0, record.lastAcknowledged - counter);
    }
    std::printf("moves: acknowledged %lld, stored %lld, acknowledged but lost %lld (%zu games, %lld unreadable)\n",
                static_cast<long long>(acknowledged), static_cast<long long>(stored), static_cast<long long>(lost),
                games.size(), static_cast<long long>(unreadable));
    return lost;
}

void WriteLedger(const std::string& path)
{
    std::ofstream out(path);
    for (const GameRecord& g : g_Games)
        out << g.game << ' ' << g.a.id << ' ' << g.a.name << ' ' << g.a.device << ' ' << g.acknowledged << ' '
            << g.lastAcknowledged << '\n';
}

std::vector<GameRecord> ReadLedger(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read ledger " + path);
    std::vector<GameRecord> games;
    GameRecord g;
    while (in >> g.game >> g.a.id >> g.a.name >> g.a.device >> g.acknowledged >> g.lastAcknowledged)
        games.push_back(g);
    return games;
}

std::string SecretFrom(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_match(line, match, std::regex("[ \t]*secret[ \t]*=[ \t]*(.*?)[ \t\r]*")))
            return match[1];
    throw std::runtime_error("no secret in " + path);
}

int Whole(const std::string& text)
{
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < 0)
        throw std::runtime_error("bad number " + text);
    return value;
}

void ParseArguments(int argc, char** argv)
{
    Settings& s = g_Settings;
    std::string config;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            throw std::runtime_error("missing value or unknown option " + arg);
        const std::string value = argv[++i];
        if (arg == "--port")
            s.port = Whole(value);
        else if (arg == "--config")
            config = value;
        else if (arg == "--pollers")
            s.pollers = Whole(value);
        else if (arg == "--movers")
            s.movers = Whole(value);
        else if (arg == "--requests")
            s.requests = Whole(value);
        else if (arg == "--duration")
            s.duration = Whole(value);
        else if (arg == "--think-ms")
            s.thinkMs = Whole(value);
        else if (arg == "--signin-every")
            s.signinEvery = Whole(value);
        else if (arg == "--slowloris")
            s.slowloris = Whole(value);
        else if (arg == "--slow-bodies")
            s.slowBodies = Whole(value);
        else if (arg == "--idle")
            s.idle = Whole(value);
        else if (arg == "--addresses")
            s.addresses = Whole(value);
        else if (arg == "--ledger")
            s.ledger = value;
        else if (arg == "--verify")
            s.verify = value;
        else
            throw std::runtime_error("unknown option " + arg);
    }
    if (s.port <= 0 || s.port > 65535 || config.empty())
        throw std::runtime_error("give the server's --port and its --config file");
    // Hard bounds: the tool must stop by itself.
    if (s.duration > 3600 || s.requests > 1000000 || s.pollers + s.movers > 5000 ||
        s.slowloris + s.slowBodies + s.idle > 5000)
        throw std::runtime_error("at most 5,000 clients and 5,000 slow sockets, for at most an hour");
    s.secret = SecretFrom(config);
    s.tag = std::to_string(std::chrono::system_clock::now().time_since_epoch().count() % 1000000000) + "x";
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        ParseArguments(argc, argv);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr,
                     "server-load: %s\nusage: server-load --port PORT --config SERVER.CONF [--pollers N] "
                     "[--movers N] [--requests N] [--duration S] [--think-ms MS] [--signin-every N] "
                     "[--slowloris N] [--slow-bodies N] [--idle N] [--addresses N] [--ledger FILE | --verify FILE]\n",
                     error.what());
        return 2;
    }
    const Settings& s = g_Settings;
    if (!s.verify.empty())
        return Verify(ReadLedger(s.verify)) == 0 ? 0 : 1;

    std::printf("server-load: 127.0.0.1:%d, %d pollers, %d movers, %d requests each at most, %.0f s at most; "
                "%d slowloris, %d slow bodies, %d idle sockets\n",
                s.port, s.pollers, s.movers, s.requests, s.duration, s.slowloris, s.slowBodies, s.idle);
    std::fflush(stdout);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.duration));
    // The slow sockets first, held while the clients play.
    std::atomic<int> reopened{0};
    std::vector<std::thread> slow;
    int slowIndex = 0;
    for (const auto& [kind, count] :
         {std::pair<const char*, int>{"slowloris", s.slowloris}, std::pair<const char*, int>{"slow-body", s.slowBodies},
          std::pair<const char*, int>{"idle", s.idle}})
        for (int i = 0; i < count; ++i)
            slow.emplace_back(SlowSocket, kind, slowIndex++, end, std::ref(reopened));
    if (!slow.empty())
        std::this_thread::sleep_for(std::chrono::seconds(1));
    g_Clients = s.pollers + s.movers;
    std::vector<std::thread> clients;
    for (int i = 0; i < s.pollers; ++i)
        clients.emplace_back(Poller, i, end);
    for (int i = 0; i < s.movers; ++i)
        clients.emplace_back(Mover, i, end);
    for (std::thread& client : clients)
        client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - g_PlayStart).count();
    g_Stop = true;
    for (std::thread& socket : slow)
        socket.join();
    const size_t failed = Report(seconds);
    if (!slow.empty())
        std::printf("slow sockets: %zu held; %d closed by the server and opened again\n", slow.size(), reopened.load());
    if (!s.ledger.empty())
        WriteLedger(s.ledger);
    const int64_t lost = s.movers > 0 ? Verify(g_Games) : 0;
    return lost == 0 && failed == 0 ? 0 : 1;
}
