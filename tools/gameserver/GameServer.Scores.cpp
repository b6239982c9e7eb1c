#include "tools/gameserver/GameServer.Scores.h"

#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace GameServer
{

namespace
{

// Boards: 0 the tower's (layers), 1 the target game's (score). Kinds: 0
// the all-time best, 1 a period's best.
constexpr int kBest = 0, kPeriod = 1;
constexpr int kPageSize = 25;
// Places further down than this are not paged.
constexpr int kMaxOffset = 10000;
constexpr size_t kMaxNameBytes = 32;
constexpr size_t kMaxTextBytes = 64;
// Numbered record fields of a launch report: the client keeps 30.
constexpr int kMaxLaunchRecords = 30;

std::mutex s_ClockMutex;
std::function<int64_t()> s_Clock;

int64_t NowSeconds()
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    return s_Clock ? s_Clock() : static_cast<int64_t>(std::time(nullptr));
}

[[noreturn]] void Bad()
{
    throw MalformedScoreRequest();
}

bool ReadInteger(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

int64_t Integer(const FormBody& form, const char* field, int64_t low, int64_t high)
{
    int64_t value = 0;
    if (!form.Has(field) || !ReadInteger(form.Get(field), value) || value < low || value > high)
        Bad();
    return value;
}

// A real in the C locale's form (digits, sign, point, exponent); not a
// number or an infinity is refused.
double Real(const FormBody& form, const char* field)
{
    const std::string& text = form.Get(field);
    if (text.empty() || text.size() > 40)
        Bad();
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            Bad();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        Bad();
    return value;
}

// A text sent back in a reply: the reply's separator and control
// characters become spaces, and the text is cut to a whole UTF-8 character
// within the bound.
std::string CleanText(const std::string& text, size_t maxBytes)
{
    std::string out;
    for (unsigned char c : text)
        out.push_back((c < 0x20 || c == 0x7f || c == WireFormat::LeaderboardSeparator[0]) ? ' ' : char(c));
    if (out.size() > maxBytes)
    {
        size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::string ScoreText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}

// The list identifiers of the page requests: the all-time lists 7 (tower)
// and 6 (target game), the current period's 13 and 12.
bool ListOf(const std::string& id, int& board, int& kind)
{
    struct
    {
        const char* id;
        int board, kind;
    } const lists[] = {{"7", 0, kBest}, {"6", 1, kBest}, {"13", 0, kPeriod}, {"12", 1, kPeriod}};
    for (const auto& list : lists)
        if (id == list.id)
        {
            board = list.board;
            kind = list.kind;
            return true;
        }
    return false;
}

std::string Page(Store& store, const FormBody& form)
{
    int board = 0, kind = 0;
    if (!ListOf(form.Get(WireFormat::FieldList), board, kind))
        Bad();
    // The device is named by the same digest as its record posts, so that
    // its own place is found. The SHA-1 digest that earlier clients sent is
    // still taken: their pages come without an own place.
    const std::string& device = form.Get(WireFormat::FieldHardwareId);
    if (!IsDigest(device, 32) && !IsDigest(device, 40))
        Bad();
    const int64_t offset = Integer(form, WireFormat::FieldOffset, 0, kMaxOffset);
    const int64_t count = Integer(form, WireFormat::FieldCount, 1, 1000);
    const int64_t period = kind == kPeriod ? CurrentPeriod() : 0;
    const std::string sep = WireFormat::LeaderboardSeparator;

    // The header: the device's own place, or the pad when it has none.
    std::string reply = "1" + sep;
    if (const std::optional<ScorePlace> own = store.FindScorePlace(board, kind, period, device))
        reply += std::to_string(own->rank) + sep + own->entry.name + sep + std::to_string(own->entry.score) + sep +
                 ScoreText(own->entry.time) + sep;
    else
        reply += std::string(WireFormat::LeaderboardPad) + sep;
    // At most a page of entries, each followed by the separator.
    int64_t rank = offset;
    for (const ScoreEntry& entry : store.ScorePage(board, kind, period, std::min<int64_t>(count, kPageSize), offset))
    {
        ++rank;
        reply += std::to_string(rank) + sep + entry.name + sep + std::to_string(entry.score) + sep +
                 ScoreText(entry.time) + sep;
    }
    return reply;
}

// A record post: the device's entry of the board is replaced when the new
// record is better. The reply is the current period.
std::string Record(Store& store, const FormBody& form, int board, int kind)
{
    const std::string name = CleanText(form.Get(WireFormat::FieldRecordName), kMaxNameBytes);
    const char* scoreField = board == 0 ? WireFormat::FieldTowerScore : WireFormat::FieldTargetScore;
    const int64_t score = Integer(form, scoreField, 0, INT32_MAX);
    const double time = Real(form, WireFormat::FieldRecordTime);
    if (time < 0.0)
        Bad();
    const std::string& device = form.Get(WireFormat::FieldRecordDevice);
    if (!IsDigest(device, 32))
        Bad();
    const int64_t period = kind == kPeriod ? Integer(form, WireFormat::FieldRecordPeriod, 0, INT32_MAX) : 0;
    const std::string app = CleanText(form.Get(WireFormat::FieldAppName), kMaxTextBytes);
    const std::string hardware = CleanText(form.Get(WireFormat::FieldRecordHardware), kMaxTextBytes);

    store.OfferScore({board, kind, period, device, name, score, time, app, hardware, NowSeconds()});
    return std::to_string(CurrentPeriod());
}

// "YYYY-M-D" as the client writes its dates.
bool IsDate(const std::string& text)
{
    int parts = 0;
    size_t start = 0;
    while (start <= text.size() && parts < 4)
    {
        size_t end = text.find('-', start);
        if (end == std::string::npos)
            end = text.size();
        int64_t value = 0;
        if (end - start > 4 || !ReadInteger(text.substr(start, end - start), value) || value < 0)
            return false;
        ++parts;
        start = end + 1;
    }
    return parts == 3 && start == text.size() + 1;
}

// A launch report: the device's first date and version, and its launches
// a day. The newest report of a day holds.
std::string Launches(Store& store, const FormBody& form)
{
    const std::string& device = form.Get(WireFormat::FieldRecordDevice);
    if (device.empty() || device.size() > kMaxTextBytes || CleanText(device, kMaxTextBytes) != device)
        Bad();
    const std::string& first = form.Get(WireFormat::FieldLaunchFirst);
    if (!IsDate(first))
        Bad();
    const std::string version = CleanText(form.Get(WireFormat::FieldLaunchVersion), kMaxTextBytes);
    const std::string app = CleanText(form.Get(WireFormat::FieldAppName), kMaxTextBytes);
    const std::string hardware = CleanText(form.Get(WireFormat::FieldRecordHardware), kMaxTextBytes);
    LaunchReport report{device, first, version, app, hardware, NowSeconds(), {}};
    for (int i = 1; i <= kMaxLaunchRecords; ++i)
    {
        const std::string dateField = "date" + std::to_string(i), countField = "count" + std::to_string(i);
        if (!form.Has(dateField) && !form.Has(countField))
            continue;
        if (!IsDate(form.Get(dateField)))
            Bad();
        report.days.push_back({form.Get(dateField), Integer(form, countField.c_str(), 0, INT32_MAX)});
    }
    for (const auto& field : form.Fields())
    {
        const std::string& name = field.first;
        const bool numbered = name.rfind("date", 0) == 0 || name.rfind("count", 0) == 0;
        if (numbered)
        {
            const std::string number = name.substr(name[0] == 'd' ? 4 : 5);
            int64_t n = 0;
            if (!ReadInteger(number, n) || n < 1 || n > kMaxLaunchRecords)
                Bad();
        }
    }
    store.StoreLaunches(report);
    return "1";
}

} // namespace

void SetScoreClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    s_Clock = std::move(clock);
}

int64_t CurrentPeriod()
{
    // 1970-01-05 was a Monday: 4 days after the epoch.
    const int64_t days = NowSeconds() / 86400;
    const int64_t sinceMonday = days - 4;
    return sinceMonday >= 0 ? sinceMonday / 7 : -((-sinceMonday + 6) / 7);
}

void RegisterScoreHandlers(Store& store, const AddFormHandler& add)
{
    Store* boards = &store;
    add(WireFormat::PathLeaderboardPage, [boards](const FormBody& f) { return Page(*boards, f); });
    add(WireFormat::PathTowerBest, [boards](const FormBody& f) { return Record(*boards, f, 0, kBest); });
    add(WireFormat::PathTargetBest, [boards](const FormBody& f) { return Record(*boards, f, 1, kBest); });
    add(WireFormat::PathTowerPeriod, [boards](const FormBody& f) { return Record(*boards, f, 0, kPeriod); });
    add(WireFormat::PathTargetPeriod, [boards](const FormBody& f) { return Record(*boards, f, 1, kPeriod); });
    add(WireFormat::PathLaunchReport, [boards](const FormBody& f) { return Launches(*boards, f); });
}

void RegisterScoreRoutes(httplib::Server& http)
{
    http.Get(std::string("/") + WireFormat::PathLeaderboardPeriod,
             [](const httplib::Request&, httplib::Response& response)
             { response.set_content(std::to_string(CurrentPeriod()), "text/plain; charset=utf-8"); });
}

} // namespace GameServer
