#pragma once

// A node of the kit's mixing tree. A channel's audible volume is its own
// volume times the volumes of its group and of every group above it.

#include "Platform/audio/AudioResult.h"

#include <string>
#include <vector>

namespace Mirel
{

class AudioSystem;
class AudioDSP;

class AudioChannelGroup
{
public:
    AudioResult SetVolume(float volume);
    AudioResult GetVolume(float* volume) const;
    // Hangs the group under this one (moving it from its former parent).
    AudioResult AddGroup(AudioChannelGroup* group);
    // Appends the unit to the group's units (taking it out of any other
    // group first).
    AudioResult AddDSP(AudioDSP* dsp);
    const std::vector<AudioDSP*>& GetDSPs() const { return m_DSPs; }
    // Frees the group: its units leave it, its child groups and channels move to the master
    // group. The master group itself is freed only with the system.
    AudioResult Release();
    const std::string& GetName() const { return m_Name; }
    AudioChannelGroup* GetParent() const { return m_Parent; }
    // Product of the volumes from this group up to the root.
    float GetAudibleVolume() const;

private:
    friend class AudioSystem;
    friend class AudioDSP;
    friend class AudioChannel;
    AudioChannelGroup() {}
    ~AudioChannelGroup() {}

    AudioSystem* m_System = nullptr;
    std::string m_Name;
    float m_Volume = 1.0f;
    AudioChannelGroup* m_Parent = nullptr;
    std::vector<AudioChannelGroup*> m_Children;
    std::vector<AudioDSP*> m_DSPs;
};

} // namespace Mirel
