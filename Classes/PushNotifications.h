#pragma once

// Push notifications as the shell keeps them: every notification received
// or launched with, in arrival order, for the scripts' PN_ entry points; the
// application icon's badge; the alert a script shows for a notification; and
// the registration request sent to the game's own push server.

#include <cstddef>
#include <memory>
#include <string>

namespace Mirel
{

struct PushNotification
{
    // Absent values are null.
    std::unique_ptr<std::string> alert;
    std::unique_ptr<std::string> badge;
    std::unique_ptr<std::string> sound;
    std::unique_ptr<std::string> customValue;
    std::unique_ptr<std::string> viewText;
    int seen = 0;
};

// A payload file or argument larger than this is dropped.
constexpr size_t kMaxPushPayloadBytes = 64 * 1024;

// Reads a JSON payload into a notification (seen left 0). False, with an
// error line, when it is not a JSON dictionary.
bool ReadPushPayload(const std::string& json, PushNotification& notification, std::string& error);

// Stores a payload: at launch as seen, on receipt seen when the application
// is not active; a received badge sets the icon's badge number. False, with
// an error line, when the payload is dropped.
bool StorePushPayload(const std::string& json, bool atLaunch, bool applicationActive, std::string& error);
// Reads and stores a payload file (regular, at most kMaxPushPayloadBytes).
bool StorePushPayloadFile(const std::string& path, bool atLaunch, bool applicationActive, std::string& error);

void AddPushNotification(PushNotification notification);
size_t GetPushNotificationCount();
// Null for an index out of range.
const PushNotification* GetPushNotification(int index);
void ClearPushNotifications();

// The remote-notification types the application registered for (badge 1,
// sound 2, alert 4).
void SetRegisteredPushTypes(int types);
int GetApplicationBadgeNumber();

// Enters the 18 PN_ functions among the native entry points.
void RegisterPushNotificationEntryPoints();

// The registration request's fields, in the order they are sent.
struct PushRegistration
{
    std::string appName;
    std::string appVersion;
    std::string deviceUid;
    std::string deviceUidSha1;
    std::string deviceToken;
    std::string deviceName;
    std::string deviceModel;
    std::string deviceVersion;
    int types = 7;
};
// The GET URL for the push host root ("host", "http://host/" or
// "https://host/"; an https root stays https); every value percent-encoded.
// Empty for an empty host.
std::string BuildPushRegistrationUrl(const std::string& hostRoot, const PushRegistration& registration);

} // namespace Mirel
