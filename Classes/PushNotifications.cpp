/*
 * Turns push payloads into stored notifications and lets scripts read, mark, clear and show them.
 * A payload, from a file or a string, is parsed into a PushNotification, which joins a list in the
 * shell's state and may set the badge number on the way. Scripts reach that list by index through
 * the PN_ functions, entered by name in the startup registry. The same state holds the one alert
 * and its result, which a script must acknowledge before it can show another. Building the
 * registration URL is separate and touches no state.
 */
#include "Classes/PushNotifications.h"

#include "Classes/ShellState.h"
#include "Platform/os/OSAlertView.h"
#include "Platform/os/OSHttp.h"
#include "Runtime/Misc/StartupRegistry.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Mirel
{

namespace
{

// The shell's state is dereferenced without a check, so whatever comes through here may run only
// while that state exists.
PushNotificationsState& PushState()
{
    return gShellState->push;
}

// A value of another type gives null, just like an absent one; an empty string stays a non-null
// empty string.
std::unique_ptr<std::string> StringOf(const nlohmann::json& value)
{
    if (value.is_string())
        return std::make_unique<std::string>(value.get<std::string>());
    return nullptr;
}

// Gives null for a missing key and for a value that is not an object, so lookups can be chained
// without type checks. The pointer refers into the parsed payload and lives no longer than it
// does.
const nlohmann::json* Member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Two kinds of null arrive here: a null pointer for an index out of range, and a null string for a
// value the payload lacked. Scripts get null for both. The copy comes from malloc, so it must be
// released with free, and the extra byte carries the terminator.
char* CopyForScripts(const std::unique_ptr<std::string>* value)
{
    if (value == nullptr || *value == nullptr)
        return nullptr;
    char* copy = static_cast<char*>(std::malloc((*value)->size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, (*value)->c_str(), (*value)->size() + 1);
    return copy;
}

// The member pointer picks the string, so the five string getters share one range check. The
// result points into the list and must be used before the list changes.
const std::unique_ptr<std::string>* Field(int index, std::unique_ptr<std::string> PushNotification::*field)
{
    const PushNotification* notification = GetPushNotification(index);
    return notification ? &(notification->*field) : nullptr;
}

// The scripts' entry points (plain C calls; strings are new copies the
// caller frees).
int PN_GetPushNotificationCount()
{
    return int(PushState().notifications.size());
}
char* PN_GetNotificationAlert(int index)
{
    return CopyForScripts(Field(index, &PushNotification::alert));
}
char* PN_GetNotificationBadge(int index)
{
    return CopyForScripts(Field(index, &PushNotification::badge));
}
char* PN_GetNotificationSound(int index)
{
    return CopyForScripts(Field(index, &PushNotification::sound));
}
char* PN_GetNotificationCustomVal(int index)
{
    return CopyForScripts(Field(index, &PushNotification::customValue));
}
char* PN_GetNotificationViewText(int index)
{
    return CopyForScripts(Field(index, &PushNotification::viewText));
}
// An index out of range reads as 0, the same as a notification not yet seen.
int PN_GetNotificationBeenSeen(int index)
{
    const PushNotification* notification = GetPushNotification(index);
    return notification ? notification->seen : 0;
}
void PN_SetNotificationBeenSeen(int index, int value)
{
    if (index >= 0 && size_t(index) < PushState().notifications.size())
        PushState().notifications[size_t(index)].seen = value;
}
// Later notifications move down one place: after clearing index 0 of three, the old index 1 is
// index 0. A script that clears several by index should go from the highest down. The badge number
// stays as it was.
void PN_ClearNotification(int index)
{
    if (index >= 0 && size_t(index) < PushState().notifications.size())
        PushState().notifications.erase(PushState().notifications.begin() + index);
}
// The types are a bit mask: with 5 (4 + 1), alerts and badges read as enabled and sounds as
// disabled.
int PN_AlertsEnabled()
{
    return (PushState().registeredTypes & 4) != 0 ? 1 : 0;
}
int PN_SoundsEnabled()
{
    return (PushState().registeredTypes & 2) != 0 ? 1 : 0;
}
int PN_BadgesEnabled()
{
    return (PushState().registeredTypes & 1) != 0 ? 1 : 0;
}
void PN_SetBadgeNumber(int number)
{
    PushState().badgeNumber = number;
}
int PN_GetBadgeNumber()
{
    return PushState().badgeNumber;
}
int PN_AlertOpen()
{
    // The alert object is kept after it closes, so its existence alone does not mean that it is
    // open.
    return PushState().alert != nullptr && PushState().alert->IsVisible() ? 1 : 0;
}
int PN_GetAlertResult()
{
    return PushState().alertResult;
}
void PN_AcknowledgeAlertResult()
{
    PushState().alertResult = -1;
}
void PN_ShowAlert(int index)
{
    const PushNotification* notification = GetPushNotification(index);
    // A result other than -1 is one the script has not acknowledged yet. Refusing here keeps a new
    // alert from overwriting it, and keeps an open alert from being replaced.
    if (notification == nullptr || PN_AlertOpen() || PushState().alertResult != -1)
        return;
    // The callback captures nothing from the notification and finds the state anew, so a script
    // may clear the notification while its alert is open.
    PushState().alert = std::make_unique<OSAlertView>(
        "", notification->alert ? *notification->alert : "",
        std::vector<std::string>{"Close", notification->viewText ? *notification->viewText : "View"},
        [](OSAlertView&, int button) { PushState().alertResult = button; });
    PushState().alert->Show();
}

// The cast drops the function's signature. Whoever calls the entry must cast it back to the exact
// type, since a call through another one is undefined.
template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

} // namespace

bool ReadPushPayload(const std::string& json, PushNotification& notification, std::string& error)
{
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json payload = nlohmann::json::parse(json, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
    {
        error = "push payload dropped: not a JSON dictionary";
        return false;
    }
    // Reset only once the payload is accepted: a refused one leaves the caller's notification
    // alone, and an accepted one keeps nothing from earlier use.
    notification = PushNotification();
    // Stands in for a missing "aps", so the lookups below find nothing and a payload holding only
    // "customval" is still accepted.
    static const nlohmann::json kNone;
    const nlohmann::json* aps = Member(payload, "aps");
    const nlohmann::json& apsValue = aps ? *aps : kNone;
    if (const nlohmann::json* sound = Member(apsValue, "sound"))
        notification.sound = StringOf(*sound);
    if (const nlohmann::json* alert = Member(apsValue, "alert"))
    {
        // The alert is either the text itself or a dictionary with the text under "body".
        if (alert->is_string())
        {
            notification.alert = StringOf(*alert);
        }
        else if (alert->is_object())
        {
            if (const nlohmann::json* body = Member(*alert, "body"))
                notification.alert = StringOf(*body);
            if (const nlohmann::json* action = Member(*alert, "action-loc-key"))
                notification.viewText = StringOf(*action);
        }
    }
    if (const nlohmann::json* custom = Member(payload, "customval"))
        notification.customValue = StringOf(*custom);
    // The badge is kept as text whatever its JSON form: "3" and 3 both give "3", and 2.5 gives
    // "2.5". Other types leave it null.
    if (const nlohmann::json* badge = Member(apsValue, "badge"))
    {
        if (badge->is_string())
            notification.badge = StringOf(*badge);
        else if (badge->is_number_integer())
            notification.badge = std::make_unique<std::string>(std::to_string(badge->get<long long>()));
        else if (badge->is_number())
            notification.badge = std::make_unique<std::string>(badge->dump());
    }
    // Read after the alert's own key, so the one directly in "aps" wins when both are strings. The
    // type test keeps a non-string here from wiping out the alert's.
    if (const nlohmann::json* action = Member(apsValue, "action-loc-key"))
    {
        if (action->is_string())
            notification.viewText = StringOf(*action);
    }
    return true;
}

bool StorePushPayload(const std::string& json, bool atLaunch, bool applicationActive, std::string& error)
{
    PushNotification notification;
    if (!ReadPushPayload(json, notification, error))
        return false;
    notification.seen = atLaunch || !applicationActive ? 1 : 0;
    // The number must be taken before the move below, which leaves the badge pointer null. atoi
    // reads leading digits, so "7" gives 7, while text without a number gives 0.
    const bool setsBadge = !atLaunch && notification.badge != nullptr;
    const int badge = setsBadge ? std::atoi(notification.badge->c_str()) : 0;
    AddPushNotification(std::move(notification));
    if (setsBadge)
        PushState().badgeNumber = badge;
    return true;
}

bool StorePushPayloadFile(const std::string& path, bool atLaunch, bool applicationActive, std::string& error)
{
    std::error_code code;
    // The status is that of the path itself, so a symbolic link is refused even when it leads to a
    // regular file.
    const auto status = std::filesystem::symlink_status(path, code);
    if (code || !std::filesystem::is_regular_file(status))
    {
        error = "push payload dropped: " + path + " is not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, code);
    if (code || size > kMaxPushPayloadBytes)
    {
        error = "push payload dropped: " + path + " is larger than 64 KB";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // Catches a file that did not open. An empty file passes and is refused later, as its text is
    // not a JSON dictionary.
    if (!file)
    {
        error = "push payload dropped: " + path + " cannot be read";
        return false;
    }
    return StorePushPayload(text.str(), atLaunch, applicationActive, error);
}

void AddPushNotification(PushNotification notification)
{
    PushState().notifications.push_back(std::move(notification));
}

size_t GetPushNotificationCount()
{
    return PushState().notifications.size();
}

// The pointer is into the vector: adding or clearing notifications can leave it dangling, so don't
// keep it.
const PushNotification* GetPushNotification(int index)
{
    if (index < 0 || size_t(index) >= PushState().notifications.size())
        return nullptr;
    return &PushState().notifications[size_t(index)];
}

// The registered types survive, as they belong to the application and not to the notifications
// received.
void ClearPushNotifications()
{
    PushState().notifications.clear();
    PushState().badgeNumber = 0;
    PushState().alertResult = -1;
    PushState().alert.reset();
}

void SetRegisteredPushTypes(int types)
{
    PushState().registeredTypes = types;
}

int GetApplicationBadgeNumber()
{
    return PushState().badgeNumber;
}

void RegisterPushNotificationEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "PN_GetPushNotificationCount", &PN_GetPushNotificationCount);
    Enter(registry, "PN_GetNotificationAlert", &PN_GetNotificationAlert);
    Enter(registry, "PN_GetNotificationBadge", &PN_GetNotificationBadge);
    Enter(registry, "PN_GetNotificationSound", &PN_GetNotificationSound);
    Enter(registry, "PN_GetNotificationCustomVal", &PN_GetNotificationCustomVal);
    Enter(registry, "PN_GetNotificationViewText", &PN_GetNotificationViewText);
    Enter(registry, "PN_GetNotificationBeenSeen", &PN_GetNotificationBeenSeen);
    Enter(registry, "PN_SetNotificationBeenSeen", &PN_SetNotificationBeenSeen);
    Enter(registry, "PN_ClearNotification", &PN_ClearNotification);
    Enter(registry, "PN_AlertsEnabled", &PN_AlertsEnabled);
    Enter(registry, "PN_SoundsEnabled", &PN_SoundsEnabled);
    Enter(registry, "PN_BadgesEnabled", &PN_BadgesEnabled);
    Enter(registry, "PN_SetBadgeNumber", &PN_SetBadgeNumber);
    Enter(registry, "PN_GetBadgeNumber", &PN_GetBadgeNumber);
    Enter(registry, "PN_AlertOpen", &PN_AlertOpen);
    Enter(registry, "PN_GetAlertResult", &PN_GetAlertResult);
    Enter(registry, "PN_AcknowledgeAlertResult", &PN_AcknowledgeAlertResult);
    Enter(registry, "PN_ShowAlert", &PN_ShowAlert);
}

std::string BuildPushRegistrationUrl(const std::string& hostRoot, const PushRegistration& registration)
{
    std::string host = hostRoot;
    std::string scheme = "http://";
    if (host.compare(0, 8, "https://") == 0)
    {
        scheme = "https://";
        host.erase(0, 8);
    }
    else if (host.compare(0, 7, "http://") == 0)
    {
        host.erase(0, 7);
    }
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // Only a host, with a port if wanted, may remain: "host:8080" passes, but "host/path" or
    // "user@host" gives an empty URL. An unrecognised scheme also fails here, by its slashes.
    if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos)
        return std::string();
    const auto enabled = [&](int bit) { return (registration.types & bit) ? "enabled" : "disabled"; };
    return scheme + host + "/apns.php?task=register&appname=" + OSUrlEscape(registration.appName) +
           "&appversion=" + OSUrlEscape(registration.appVersion) + "&deviceuid=" + OSUrlEscape(registration.deviceUid) +
           "&deviceuidsha1=" + OSUrlEscape(registration.deviceUidSha1) +
           "&devicetoken=" + OSUrlEscape(registration.deviceToken) +
           "&devicename=" + OSUrlEscape(registration.deviceName) +
           "&devicemodel=" + OSUrlEscape(registration.deviceModel) +
           "&deviceversion=" + OSUrlEscape(registration.deviceVersion) + "&pushbadge=" + enabled(1) +
           "&pushalert=" + enabled(4) + "&pushsound=" + enabled(2) + "&server=production";
}

} // namespace Mirel
