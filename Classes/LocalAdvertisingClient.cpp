/*
 * Stands in for an advertising service on the device itself: it writes each request as a line of
 * JSON to a local log and shows a card built from the game's own pictures. An interstitial request
 * is logged whether or not it is granted, and a granted one raises a flag that the free functions
 * for drawing and touches read. That flag is shared by the whole program, not kept per client, so
 * the card can be drawn and closed without a client at hand. Opening pings are answered from the
 * outcome of the log write.
 */
#include "Classes/LocalAdvertisingClient.h"

#include "Classes/MetricsLib.h"
#include "Classes/OverlayDrawing.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Mirel
{

const char* const LocalAdvertisingClient::kPingHost = "house-ads.invalid";
const char* const LocalAdvertisingClient::kLocalAppId = "vexil-house";

namespace
{
// The play level, by the name the build settings give it.
constexpr const char* kCardPlayLevelName = "Tower";

bool gHouseCardShown = false;

// The card's pictures, by their resource paths: the other mode's title and
// emblem, its page of the game set-up screen, and the front end's pop-up
// panel and dimming that the card lies in.
constexpr const char* kCardDim = "frontend/popupdim";
constexpr const char* kCardPanelTop = "frontend/popuptop";
constexpr const char* kCardPanelMiddle = "frontend/popupmiddle";
constexpr const char* kCardPanelBottom = "frontend/popupbottom";
constexpr const char* kCardTitle = "frontend/gamebtitle";
constexpr const char* kCardEmblem = "frontend/gamebemblem";
constexpr const char* kCardPage = "frontend/variantpage1";
// The order matters: DrawHouseCard loads the pictures in this order and picks them out by
// position.
constexpr const char* const kCardPictures[] = {kCardDim,   kCardPanelTop, kCardPanelMiddle, kCardPanelBottom,
                                               kCardTitle, kCardEmblem,   kCardPage};
constexpr int kCardTextMiddleCentre = 4;

Texture2D* CardPicture(const char* path)
{
    const ResourceManager* resources =
        static_cast<const ResourceManager*>(GetManagerPtrFromContext(kResourceManagerSlot));
    if (resources == nullptr)
        return nullptr;
    // One path may hold several objects; the first that is a Texture2D is used and others are
    // passed over. Null means no resource manager or no such texture.
    const ResourceManager::Range range = resources->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
        if (Texture2D* texture = ObjectCast<Texture2D>(entry->second))
            return texture;
    return nullptr;
}

bool HasCardPictures()
{
    for (const char* path : kCardPictures)
        if (CardPicture(path) == nullptr)
            return false;
    return true;
}

// Seconds since the system clock's epoch, with the fraction kept.
double AdvertisingLogTime()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

LocalAdvertisingClient::LocalAdvertisingClient(const std::string& logPath, std::function<bool()> inPlay)
    : m_LogPath(logPath)
    , m_InPlay(std::move(inPlay))
{
    // An empty function would throw when called, so it is replaced by a test of the loaded level's
    // name.
    if (!m_InPlay)
        m_InPlay = [] { return GetLoadedLevelName() == kCardPlayLevelName; };
}

// The card does not outlive a client: the shared flag is cleared even if another client raised it.
LocalAdvertisingClient::~LocalAdvertisingClient()
{
    CloseHouseCard();
}

bool LocalAdvertisingClient::Append(const std::string& line)
{
    // The lock keeps lines from different threads from mixing within this client. The newline
    // added here makes one JSON object per line.
    std::lock_guard<std::mutex> lock(m_LogMutex);
    return AppendMetricsLogLine(m_LogPath, line + "\n");
}

// LogInstall writes the id stored here, so an install logged before this call carries the earlier
// value.
void LocalAdvertisingClient::SetIdentity(const std::string& appId, const std::string&)
{
    // A local client has no account: the signature is not needed.
    m_AppId = appId;
}

void LocalAdvertisingClient::LogInstall()
{
    Append(nlohmann::json{{"advertising", "install"}, {"app_id", m_AppId}, {"time", AdvertisingLogTime()}}.dump());
}

void LocalAdvertisingClient::ShowInterstitial()
{
    const char* refused = nullptr;
    // Play is tested first, so when both reasons hold the log says "in play" and the pictures are
    // not looked up.
    if (m_InPlay())
        refused = "in play";
    else if (!HasCardPictures())
        refused = "no pictures";
    nlohmann::json line = {
        {"advertising", "interstitial"}, {"shown", refused == nullptr}, {"time", AdvertisingLogTime()}};
    // The reason field is present only in refused requests, where "shown" is false.
    if (refused)
        line["reason"] = refused;
    Append(line.dump());
    if (refused == nullptr)
        gHouseCardShown = true;
}

void LocalAdvertisingClient::ShowMoreApps()
{
    Append(nlohmann::json{{"advertising", "more_apps"}, {"time", AdvertisingLogTime()}}.dump());
}

OSHttpResponse LocalAdvertisingClient::AnswerAppOpenPing(const std::string& url)
{
    // The request as the service would see it: its path and query.
    const std::string prefix = std::string("http://") + kPingHost;
    // Strips the scheme and the ping host, leaving for example "/open?x=1". A URL with another
    // beginning is logged whole.
    const std::string request = url.compare(0, prefix.size(), prefix) == 0 ? url.substr(prefix.size()) : url;
    OSHttpResponse response;
    // Nothing is sent from here. A written line gives status 200 and the body "ok"; a failed write
    // gives status 0, an empty body and the error text.
    response.ok = Append(
        nlohmann::json{{"advertising", "app_open"}, {"request", request}, {"time", AdvertisingLogTime()}}.dump());
    response.status = response.ok ? 200 : 0;
    response.body = response.ok ? "ok" : "";
    if (!response.ok)
        response.error = "the analytics log cannot be written";
    return response;
}

bool IsHouseCardShown()
{
    return gHouseCardShown;
}

void CloseHouseCard()
{
    gHouseCardShown = false;
}

bool HouseCardTakesTouch(bool ended)
{
    if (!gHouseCardShown)
        return false;
    // A touch's end closes the card and is still reported as taken, so the caller can keep it from
    // the game.
    if (ended)
        CloseHouseCard();
    return true;
}

void DrawHouseCard()
{
    if (!gHouseCardShown)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (!screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    // The pictures are looked up anew for each drawing. If one has gone missing, nothing is drawn
    // at all rather than a partial card, though the flag stays set.
    Texture2D* pictures[sizeof(kCardPictures) / sizeof(kCardPictures[0])];
    for (size_t i = 0; i < sizeof(kCardPictures) / sizeof(kCardPictures[0]); ++i)
        if ((pictures[i] = CardPicture(kCardPictures[i])) == nullptr)
            return;
    Texture2D &dim = *pictures[0], &top = *pictures[1], &middle = *pictures[2], &bottom = *pictures[3],
              &title = *pictures[4], &emblem = *pictures[5], &page = *pictures[6];
    // Laid out on the phone's 320 x 480 points, scaled to the view.
    const float width = float(screen->GetWidth()), height = float(screen->GetHeight());
    // The two scales are independent, so the card stretches to fill the view. On 640 x 1136, sx is
    // 2 and sy about 2.37, which puts the title's corner (55, 72) at about (110, 170).
    const float sx = width / 320.0f, sy = height / 480.0f;
    OverlayDrawing draw{int(width), int(height)};
    auto picture = [&](Texture2D& texture, float x, float y, float w, float h)
    { draw.Picture(texture, x * sx, y * sy, w * sx, h * sy); };
    // Later pictures cover earlier ones, so the dimming comes first and the title, emblem and page
    // last. The panel's three pieces meet without a gap: 60 to 100, 100 to 380 and 380 to 420.
    picture(dim, 0, 0, 320, 480);
    picture(top, 20, 60, 280, 40);
    picture(middle, 20, 100, 280, 280);
    picture(bottom, 20, 380, 280, 40);
    picture(title, 55, 72, 210, 60);
    picture(emblem, 40, 150, 80, 80);
    picture(page, 130, 145, 150, 90);
    GUIStyle style;
    if (!OverlayDrawing::BuiltinStyle(style))
        return;
    // The text is centred in boxes as wide as the panel, 20 to 300. Without the built-in font the
    // card stays up with its pictures alone.
    style.alignment = kCardTextMiddleCentre;
    // The pop-up's dark wood on its cream page.
    style.states[GUIStyle::kNormal].textColor = ColorRGBAf(0.33f, 0.22f, 0.12f, 1.0f);
    draw.Text(style, 20 * sx, 260 * sy, 280 * sx, 30 * sy, "Try the other game!");
    draw.Text(style, 20 * sx, 360 * sy, 280 * sx, 30 * sy, "Tap to close");
}

} // namespace Mirel
