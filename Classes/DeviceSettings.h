#pragma once

// The device's settings: what the phone's build carried in its bundle and
// its services' registrations (the machine it runs on, the hosts of the
// game's services, the shared secret of the online-play requests), kept
// here in a "key = value" file so that nothing of it is built in.
//
// The file is the one given with --settings, else
// $XDG_CONFIG_HOME/vexil/settings.conf (~/.config/vexil/settings.conf) when
// it exists. Without one every key is unset: the player is offline, with no
// hosts. The file must be a regular file of at most 1 MB (it is opened
// without blocking, so a FIFO or device is refused, not waited on); a UTF-8
// byte-order mark is skipped. Lines are "key = value"; blank lines and lines
// starting with "#" are skipped. An unknown key, a key given twice or a bad
// value is an error naming the file and line, and the player does not
// start; what the error echoes of the file is quoted (control bytes as
// \xNN) and cut.

#include <map>
#include <string>

namespace Mirel
{

class DeviceSettings
{
public:
    // Reads the file; on an error (one line, naming the file and line) the
    // settings keep what they held.
    bool Load(const std::string& path, std::string& error);
    // Reads settings text; name stands for the file in error lines.
    bool Parse(const std::string& text, const std::string& name, std::string& error);

    // The value of a key; empty when unset.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;
    // The file the settings came from; empty when none was read.
    const std::string& GetPath() const { return m_Path; }
    void Clear();

    // Whether key is one of the settings' keys.
    static bool IsKnownKey(const std::string& key);

private:
    std::map<std::string, std::string> m_Values;
    std::string m_Path;
};

DeviceSettings& GetDeviceSettings();

// $XDG_CONFIG_HOME/vexil/settings.conf, or ~/.config/vexil/settings.conf
// without XDG_CONFIG_HOME; empty when neither can be named.
std::string GetDefaultDeviceSettingsPath();

// Reads the settings the player starts with: the given file (which must
// exist), else the default file when it exists. False with an error line.
bool LoadPlayerDeviceSettings(const std::string& givenPath, std::string& error);

// The scripts' way to the settings (DeviceSettings.Get in the game's
// scripts): a shell entry point beside the native modules'.
void RegisterDeviceSettingsEntryPoint();

} // namespace Mirel
