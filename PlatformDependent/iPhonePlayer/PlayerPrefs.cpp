/*
 * Reads and writes integers through the standard user defaults: a set changes the values in
 * memory, and PlayerPrefsSync brings them to the file.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"

namespace Mirel
{

int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue)
{
    UserDefaults::Value value;
    // A key that is not valid UTF-8 becomes the empty string, here and in the setter, so all such
    // keys share one entry.
    if (!GetStandardUserDefaults().Get(NSStringFromStdString(key), &value) || value.type != UserDefaults::kInteger)
        return defaultValue;
    // Wider values keep their low 32 bits, as the platform's intValue does.
    return int32_t(uint32_t(uint64_t(value.integer)));
}

bool PlayerPrefsSetInt(const std::string& key, int32_t value)
{
    GetStandardUserDefaults().SetInteger(NSStringFromStdString(key), value);
    return true;
}

void PlayerPrefsSync()
{
    GetStandardUserDefaults().Synchronize();
}

} // namespace Mirel
