/*
 * Answers the core's questions about the system: where the program and the user's folders are,
 * which language is preferred, whether a network is up and how many processors there are. Answers
 * come from the environment, the account record, /proc and the interface list, and a failed lookup
 * becomes an empty string or a plain default rather than an error. Values set by the application
 * live in one mutex-guarded record, while the cached language and the reachability override are
 * atomics in gPhonePlatformState. InstallPhoneSystemServices hands the getters to the core as
 * function pointers.
 */
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/StringUtility.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Mirel
{

namespace
{

// One past the table's highest value, 39, so it cannot be mistaken for a listed language.
constexpr int kUnknownLanguage = 40;

struct LanguageCode
{
    const char* code;
    int language;
};

// In this order the first equal code wins.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

struct ServicesState
{
    // Guards the fields below; the public getters return copies, so no caller keeps a reference
    // past the lock.
    Mutex lock;
    bool bundlePathKnown = false;
    std::string bundlePath;
    std::string applicationName;
    bool preferredLanguagesSet = false;
    std::vector<std::string> preferredLanguages;
};

ServicesState& GetServicesState()
{
    // Built on first use and separate from gPhonePlatformState, so these settings can be made
    // before InstallPhonePlatform and outlast CleanupPhonePlatform.
    static ServicesState state;
    return state;
}

std::string EnvironmentValue(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

// The user's home: HOME when it is an absolute path, the account's home
// when HOME is not set. A relative HOME names no folder of the user's (it
// would follow the working folder, which may be the data folder): the
// user's folders are then those the XDG variables name, or none.
std::string HomeFolder()
{
    const char* set = getenv("HOME");
    if (set != nullptr && set[0] != '\0')
        return IsAbsoluteFilePath(set) ? std::string(set) : std::string();
    // getpwuid gives null when the account has no entry, and then there is no home folder.
    if (const passwd* user = getpwuid(getuid()))
    {
        if (user->pw_dir && IsAbsoluteFilePath(user->pw_dir))
            return user->pw_dir;
    }
    return std::string();
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else the fallback below the home folder.
std::string BaseFolder(const char* variable, const char* homeFallback)
{
    const std::string value = EnvironmentValue(variable);
    if (IsAbsoluteFilePath(value))
        return value;
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return AppendPathName(home, homeFallback);
}

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length; -1
    // means failure.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return DeleteLastPathNameComponent(std::string(buffer, size_t(length)));
}

// "de_AT.UTF-8@euro" -> "de"; the C locale names no language.
std::string LanguageOfLocale(const std::string& locale)
{
    // Without a separator find_first_of gives npos and substr keeps the whole name, so "de" stays
    // "de".
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return std::string();
    return language;
}

std::vector<std::string> LanguagesOfEnvironment()
{
    // LANGUAGE is a list in order of preference; its first entry leads.
    const std::string list = EnvironmentValue("LANGUAGE");
    // "de_AT:en" is cut at the colon and then at the underscore, which leaves "de".
    std::string language = LanguageOfLocale(list.substr(0, list.find(':')));
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        if (!language.empty())
            break;
        const std::string locale = EnvironmentValue(variable);
        if (!locale.empty())
        {
            language = LanguageOfLocale(locale);
            // The first variable that is not empty decides, even when it names no language: with
            // LC_ALL=C and LANG=de_DE the result is an empty list.
            break;
        }
    }
    if (language.empty())
        return std::vector<std::string>();
    return std::vector<std::string>(1, language);
}

// A network interface other than loopback that is up and has an address
// makes the internet reachable through the local network.
bool ReadInterfaceFlags(unsigned* flags)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    *flags = 0;
    for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
    {
        // getifaddrs may list an interface without an address, so the pointer is tested before its
        // family is read below.
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_RUNNING))
            continue;
        const int family = entry->ifa_addr->sa_family;
        // Linux also lists link-level entries, which say nothing of an IP address, so one of these
        // two families is required. No other flag is set here, so without an override the
        // reachability comes out as 2 or 0.
        if (family == AF_INET || family == AF_INET6)
            *flags |= kReachabilityReachable;
    }
    freeifaddrs(interfaces);
    return true;
}

bool IsContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes each character and refuses bad lead bytes, missing continuation bytes, overlong forms,
// surrogates and values above 0x10FFFF. For C3 A9 the lead gives 3 with one extra byte, then (3 <<
// 6) | 0x29 = 0xE9, which is at least 0x80 and passes.
bool IsValidUTF8(const unsigned char* text)
{
    while (*text)
    {
        const unsigned char c = *text;
        int extra;
        unsigned codePoint;
        if (c < 0x80)
        {
            ++text;
            continue;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            codePoint = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            codePoint = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            codePoint = c & 0x07;
        }
        else
            return false;
        for (int i = 1; i <= extra; ++i)
        {
            // The terminating zero is no continuation byte, so a sequence cut short at the end
            // fails here before anything past the end is read.
            if (!IsContinuationByte(text[i]))
                return false;
            codePoint = (codePoint << 6) | (text[i] & 0x3F);
        }
        // Indexed by the number of extra bytes; slot 0 is a filler, as ASCII never gets this far.
        // C0 80 decodes to 0, below 0x80, and is refused as overlong.
        static const unsigned kSmallestOfLength[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallestOfLength[extra] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        text += extra + 1;
    }
    return true;
}

} // namespace

std::string GetBundlePath()
{
    ServicesState& state = GetServicesState();
    MutexLock lock(state.lock);
    // A separate flag rather than a test for an empty path, so a failed lookup is remembered too
    // and not repeated on each call.
    if (!state.bundlePathKnown)
    {
        state.bundlePath = ProgramFolder();
        state.bundlePathKnown = true;
    }
    return state.bundlePath;
}

void SetBundlePath(const std::string& path)
{
    ServicesState& state = GetServicesState();
    MutexLock lock(state.lock);
    state.bundlePath = path;
    // An empty path drops the setting, and the next GetBundlePath looks up the program's folder
    // again.
    state.bundlePathKnown = !path.empty();
}

void SetApplicationName(const std::string& name)
{
    ServicesState& state = GetServicesState();
    MutexLock lock(state.lock);
    state.applicationName = name;
}

std::string GetApplicationName()
{
    ServicesState& state = GetServicesState();
    MutexLock lock(state.lock);
    // glibc's name for the running program, without its folder, stands in until a name is set.
    if (state.applicationName.empty())
        return program_invocation_short_name;
    return state.applicationName;
}

std::string GetDocumentsPath()
{
    const std::string base = BaseFolder("XDG_DATA_HOME", ".local/share");
    if (base.empty())
        return std::string();
    // With XDG_DATA_HOME unset, HOME=/home/a and the name Game this gives
    // /home/a/.local/share/Game/Documents. The path is only put together here; no folder is
    // created.
    return AppendPathName(AppendPathName(base, GetApplicationName()), "Documents");
}

std::string GetPreferencesPath()
{
    const std::string base = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return std::string();
    return AppendPathName(base, GetApplicationName());
}

std::string GetCachesPath()
{
    const std::string base = BaseFolder("XDG_CACHE_HOME", ".cache");
    if (base.empty())
        return std::string();
    return AppendPathName(base, GetApplicationName());
}

int SystemLanguageFromCode(const std::string& code)
{
    // Only bare two-letter codes match, in either case: "de" and "DE" give 15, while "deu" and
    // "de-AT" give the unknown language.
    if (code.size() != 2)
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (StrICmp(code.c_str(), entry.code) == 0)
            return entry.language;
    }
    return kUnknownLanguage;
}

std::vector<std::string> GetPreferredLanguages()
{
    {
        // The inner block ends the lock before the environment is read.
        ServicesState& state = GetServicesState();
        MutexLock lock(state.lock);
        if (state.preferredLanguagesSet)
            return state.preferredLanguages;
    }
    return LanguagesOfEnvironment();
}

void SetPreferredLanguages(const std::vector<std::string>& languages)
{
    ServicesState& state = GetServicesState();
    MutexLock lock(state.lock);
    state.preferredLanguages = languages;
    // An empty list hands the choice back to the environment. A language that GetSystemLanguage
    // has already cached is not changed by this call.
    state.preferredLanguagesSet = !languages.empty();
}

int GetSystemLanguage()
{
    int language = gPhonePlatformState->systemLanguage.load(std::memory_order_acquire);
    if (language != -1)
        return language;
    const std::vector<std::string> languages = GetPreferredLanguages();
    language = languages.empty() ? kUnknownLanguage : SystemLanguageFromCode(languages[0]);
    // The unknown language is cached as well. No lock is held, so two threads asking first at the
    // same time may both work it out and store it.
    gPhonePlatformState->systemLanguage.store(language, std::memory_order_release);
    return language;
}

int InternetReachabilityFromFlags(bool flagsRead, unsigned flags)
{
    if (!flagsRead)
        return 0;
    const bool reachable = (flags & kReachabilityReachable) != 0;
    const bool connectionRequired = (flags & kReachabilityConnectionRequired) != 0;
    const bool cellular = (flags & kReachabilityCellular) != 0;
    // A connection that still has to be made counts only over cellular: reachable alone gives 2,
    // reachable with connection required gives 0, and adding cellular to either gives 1.
    if (reachable && (!connectionRequired || cellular))
        return cellular ? 1 : 2;
    return 0;
}

int GetInternetReachability()
{
    const int overridden = gPhonePlatformState->reachabilityOverride.load(std::memory_order_acquire);
    // An override of 0 is a real answer, which is why "none" is -1, and it skips reading the
    // interfaces.
    if (overridden >= 0)
        return overridden;
    unsigned flags = 0;
    const bool flagsRead = ReadInterfaceFlags(&flags);
    return InternetReachabilityFromFlags(flagsRead, flags);
}

void SetInternetReachabilityOverride(int reachability)
{
    // Values outside 0 to 2 clear the override instead of being stored, so 3 or -5 both bring back
    // the interfaces' answer.
    gPhonePlatformState->reachabilityOverride.store(reachability >= 0 && reachability <= 2 ? reachability : -1,
                                                    std::memory_order_release);
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, and callers still get at least one processor.
    if (count < 1)
        return 1;
    return count > INT_MAX ? INT_MAX : int(count);
}

std::string NSStringFromUTF8(const char* text)
{
    // Null, invalid and empty text all come back as an empty string, so the caller cannot tell
    // them apart.
    if (!text || !IsValidUTF8(reinterpret_cast<const unsigned char*>(text)))
        return std::string();
    return text;
}

std::string NSStringFromStdString(const std::string& text)
{
    // Going through c_str ends the text at its first zero byte, so whatever follows an embedded
    // zero is neither checked nor returned.
    return NSStringFromUTF8(text.c_str());
}

void InstallPhoneSystemServices()
{
    PlatformServices services;
    services.getBundlePath = GetBundlePath;
    services.getDocumentsPath = GetDocumentsPath;
    services.getCachesPath = GetCachesPath;
    services.getSystemLanguage = GetSystemLanguage;
    services.getProcessorCount = GetProcessorCount;
    // Only function pointers are handed over; paths, language and processor count are worked out
    // when the core calls them.
    SetPlatformServices(services);
}

} // namespace Mirel
