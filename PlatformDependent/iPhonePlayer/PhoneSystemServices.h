#pragma once

#include <string>
#include <vector>

namespace Mirel
{

// Small queries of the platform that the engine and the scripts need. On
// Linux the phone's folders are stood in for by the user's folders:
//   bundle     the folder that holds the data folder (SetBundlePath), else the
//              folder of the running program;
//   Documents  $XDG_DATA_HOME/<application>/Documents (~/.local/share);
//   caches     $XDG_CACHE_HOME/<application> (~/.cache);
//   preferences $XDG_CONFIG_HOME/<application> (~/.config), the user defaults' folder;
// where <application> is the program's name (SetApplicationName).

// The bundle's path, found on the first call and kept for the process.
std::string GetBundlePath();
// The player start-up names the bundle: the folder holding its data folder.
// An empty path brings back the default.
void SetBundlePath(const std::string& path);
// The name of the application's folders; the program's name by default.
void SetApplicationName(const std::string& name);
std::string GetApplicationName();
// Asked anew on every call (the environment may change); empty when no home
// folder is known. The folders are not created here.
std::string GetDocumentsPath();
std::string GetCachesPath();
std::string GetPreferencesPath();

// The language number scripts see, from the first preferred language:
// computed once and kept. 40 when there is none or it is not known.
int GetSystemLanguage();
// The number of a language code ("de", any letter case); 40 for anything
// else, regions included ("de-AT").
int SystemLanguageFromCode(const std::string& code);
// The user's preferred languages, most wanted first: the list set by
// SetPreferredLanguages (the user defaults' "AppleLanguages"), else the
// language of the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::vector<std::string> GetPreferredLanguages();
// An empty list removes the setting.
void SetPreferredLanguages(const std::vector<std::string>& languages);

// Reachability flags of the platform, and what scripts see of them:
// 0 not reachable, 1 through the carrier's network, 2 through a local network.
enum ReachabilityFlags
{
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityCellular = 0x40000,
};
int GetInternetReachability();
int InternetReachabilityFromFlags(bool flagsRead, unsigned flags);
// Replaces the answer of the network interfaces (flight mode, a carrier
// network) with 0, 1 or 2; -1 asks the interfaces again.
void SetInternetReachabilityOverride(int reachability);

// Processors online, at least 1.
int GetProcessorCount();

// The platform's string of a UTF-8 text: the text itself when it is valid
// UTF-8, else (and for null) the empty string.
std::string NSStringFromUTF8(const char* text);
std::string NSStringFromStdString(const std::string& text);

// Hands the engine core the bundle, Documents and caches folders, the
// language and the processor count of this layer.
void InstallPhoneSystemServices();

} // namespace Mirel
