#include "Classes/DeviceSettings.h"
#include "Platform/os/OSUrl.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Mirel
{

namespace
{

// A settings file is a few dozen short lines.
constexpr size_t kMaxSettingsFileBytes = 1 << 20;
constexpr size_t kMaxEchoedBytes = 80;

// What a value must be; empty when it is good.
typedef std::string (*ValueCheck)(const std::string& value);

std::string CheckText(const std::string& value, size_t maxBytes)
{
    if (value.empty())
        return "an empty value";
    if (value.size() > maxBytes)
        return "longer than " + std::to_string(maxBytes) + " bytes";
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f)
            return "a control character";
    return "";
}

std::string CheckMachine(const std::string& value)
{
    return CheckText(value, 63);
}

std::string CheckAppName(const std::string& value)
{
    return CheckText(value, 59);
}

std::string CheckAppVersion(const std::string& value)
{
    return CheckText(value, 9);
}

// The secret goes into every request's signature and nowhere else: plain
// printable ASCII, at most 32 characters.
std::string CheckSecret(const std::string& value)
{
    if (value.empty() || value.size() > 32)
        return "not 1 to 32 characters";
    for (unsigned char c : value)
        if (c <= 0x20 || c >= 0x7f)
            return "not printable ASCII without spaces";
    return "";
}

// A host root: HTTPS anywhere, plain HTTP only to this machine (tests and a
// server run beside the player), ending in "/". The address is taken apart
// by the HTTP client's own parser: the host checked is the host a request
// goes to, whatever user information or look-alike text comes before it.
std::string CheckHostRoot(const std::string& value)
{
    if (!CheckText(value, 200).empty() || value.find(' ') != std::string::npos)
        return "not an address";
    OSUrlParts parts;
    std::string error;
    if (!OSParseUrl(value, parts, error))
        return error;
    if (parts.scheme != "https" && !(parts.scheme == "http" && parts.host == "127.0.0.1"))
        return "not an https:// address (plain http:// only to 127.0.0.1)";
    if (value.back() != '/')
        return "not a host followed by a path ending in \"/\"";
    return "";
}

std::string CheckFile(const std::string& value)
{
    std::error_code error;
    if (value.empty() || !std::filesystem::is_regular_file(value, error))
        return "not a file";
    return "";
}

std::string CheckPath(const std::string& value)
{
    return CheckText(value, 4096);
}

std::string CheckReachability(const std::string& value)
{
    if (value == "auto" || value == "reachable" || value == "unreachable")
        return "";
    return "not auto, reachable or unreachable";
}

// The social network's application identifier: 1 to 20 decimal digits.
std::string CheckSocialAppId(const std::string& value)
{
    if (value.empty() || value.size() > 20 || value.find_first_not_of("0123456789") != std::string::npos)
        return "not 1 to 20 decimal digits";
    return "";
}

// The most a script's download may hold, in megabytes: 1 to 4096.
std::string CheckMegabytes(const std::string& value)
{
    if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(value) < 1 || std::stoi(value) > 4096)
        return "not a whole number of megabytes from 1 to 4096";
    return "";
}

std::string CheckOnOff(const std::string& value)
{
    if (value == "on" || value == "off")
        return "";
    return "not on or off";
}

struct Key
{
    const char* name;
    ValueCheck check;
    // Never shown in an error line.
    bool secret;
};

// The one table of keys.
const Key kKeys[] = {
    {"machine", &CheckMachine, false},
    {"async_host_root", &CheckHostRoot, false},
    {"async_test_host_root", &CheckHostRoot, false},
    {"leaderboard_host_root", &CheckHostRoot, false},
    {"leaderboard_test_host_root", &CheckHostRoot, false},
    {"pns_host_root", &CheckHostRoot, false},
    {"pns_test_host_root", &CheckHostRoot, false},
    {"store_host_root", &CheckHostRoot, false},
    {"stats_host_root", &CheckHostRoot, false},
    {"stats_test_host_root", &CheckHostRoot, false},
    {"ca_file", &CheckFile, false},
    {"reachability", &CheckReachability, false},
    {"app_name", &CheckAppName, false},
    {"app_version", &CheckAppVersion, false},
    {"signing_secret", &CheckSecret, true},
    // The local game centre's file (made at the first sign-in); the game
    // centre is there when this is set.
    {"game_centre_file", &CheckPath, false},
    // The social network's graph host, the news host and the game's
    // application identifier with the social network.
    {"social_graph_root", &CheckHostRoot, false},
    {"social_news_root", &CheckHostRoot, false},
    {"social_app_id", &CheckSocialAppId, false},
    // The contacts and mail module's address book (a vCard file) and the
    // folder its mails are written to; the photo album's folder.
    {"contacts_file", &CheckPath, false},
    {"mail_outbox", &CheckPath, false},
    {"album_folder", &CheckPath, false},
    // The cap of the scripts' downloads (WWW), in megabytes.
    {"www_max_download_mb", &CheckMegabytes, false},
    // The local advertising client (its house card and its log lines): on
    // unless this says off.
    {"ads", &CheckOnOff, false},
};

const Key* FindKey(const std::string& name)
{
    for (const Key& key : kKeys)
        if (name == key.name)
            return &key;
    return nullptr;
}

// What an error line echoes of the file: control bytes (escape sequences,
// NUL) shown as \xNN, and at most kMaxEchoedBytes of it, cut where a UTF-8
// character starts.
std::string Quote(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    size_t length = text.size();
    if (length > kMaxEchoedBytes)
    {
        length = kMaxEchoedBytes;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
            --length;
    }
    std::string quoted = "'";
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '\\')
        {
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 15];
        }
        else
            quoted += char(c);
    }
    quoted += length < text.size() ? "'... (" + std::to_string(text.size()) + " bytes)" : "'";
    return quoted;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The scripts' call: a fresh copy of the value (the runtime frees it), null
// when unset.
char* Settings_GetValue(const char* key)
{
    if (key == nullptr)
        return nullptr;
    const DeviceSettings& settings = GetDeviceSettings();
    if (!settings.Has(key))
        return nullptr;
    return strdup(settings.Get(key).c_str());
}

} // namespace

bool DeviceSettings::IsKnownKey(const std::string& key)
{
    return FindKey(key) != nullptr;
}

bool DeviceSettings::Parse(const std::string& text, const std::string& name, std::string& error)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string where = "settings " + name + " line " + std::to_string(number) + ": ";
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos)
        {
            error = where + "expected 'key = value'";
            return false;
        }
        const std::string keyName = Trim(trimmed.substr(0, equals));
        const std::string value = Trim(trimmed.substr(equals + 1));
        const Key* key = FindKey(keyName);
        if (key == nullptr)
        {
            error = where + "unknown key " + Quote(keyName);
            return false;
        }
        if (values.count(keyName) != 0)
        {
            error = where + "'" + keyName + "' is given twice";
            return false;
        }
        const std::string fault = key->check(value);
        if (!fault.empty())
        {
            error = where + "bad value for '" + keyName + "'" + (key->secret ? "" : " (" + Quote(value) + ")") + ": " +
                    fault;
            return false;
        }
        values[keyName] = value;
    }
    m_Values.swap(values);
    m_Path = name;
    return true;
}

bool DeviceSettings::Load(const std::string& path, std::string& error)
{
    std::string text, reason;
    switch (ReadRegularFile(path, kMaxSettingsFileBytes, text, reason))
    {
    case kReadRegularFileDone:
        break;
    case kReadRegularFileNotRegular:
        error = "settings " + path + " is not a regular file";
        return false;
    case kReadRegularFileTooLarge:
        error = "settings " + path + " is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
        return false;
    default:
        error = "settings " + path + " cannot be read";
        return false;
    }
    // Editors may start a UTF-8 file with a byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return Parse(text, path, error);
}

std::string DeviceSettings::Get(const std::string& key) const
{
    const auto found = m_Values.find(key);
    return found == m_Values.end() ? std::string() : found->second;
}

bool DeviceSettings::Has(const std::string& key) const
{
    return m_Values.count(key) != 0;
}

void DeviceSettings::Clear()
{
    m_Values.clear();
    m_Path.clear();
}

DeviceSettings& GetDeviceSettings()
{
    static DeviceSettings settings;
    return settings;
}

std::string GetDefaultDeviceSettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/vexil/settings.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/vexil/settings.conf";
    return "";
}

bool LoadPlayerDeviceSettings(const std::string& givenPath, std::string& error)
{
    DeviceSettings& settings = GetDeviceSettings();
    settings.Clear();
    if (!givenPath.empty())
        return settings.Load(givenPath, error);
    const std::string path = GetDefaultDeviceSettingsPath();
    std::error_code exists;
    if (path.empty() || !std::filesystem::exists(path, exists))
        return true;
    return settings.Load(path, error);
}

void RegisterDeviceSettingsEntryPoint()
{
    GetStartupRegistry().RegisterShellEntryPoint("Settings_GetValue",
                                                 reinterpret_cast<NativeEntryPoint>(&Settings_GetValue));
}

} // namespace Mirel
