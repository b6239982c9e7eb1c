// Channel groups: the master group, nested groups and their volumes.

#include "Platform/audio/AudioSystemImpl.h"

#include <algorithm>
#include <mutex>

namespace Mirel
{

AudioResult AudioSystem::GetMasterChannelGroup(AudioChannelGroup** group)
{
    if (group == nullptr)
        return kAudioErrInvalidParam;
    *group = m_Master;
    return m_Master != nullptr ? kAudioOK : kAudioErrUninitialized;
}

// The new group has no parent yet, so its audible volume leaves out the master's until AddGroup
// hangs it somewhere. A null name is stored as an empty string.
AudioResult AudioSystem::CreateChannelGroup(const char* name, AudioChannelGroup** group)
{
    if (group == nullptr)
        return kAudioErrInvalidParam;
    *group = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioChannelGroup* created = new AudioChannelGroup();
    created->m_System = this;
    created->m_Name = name != nullptr ? name : "";
    m_Groups.push_back(created);
    *group = created;
    return kAudioOK;
}

// The units, the children, the parent's list and the channels all let go of the group before it is
// deleted; gains and effects come last, over the tree as it then stands. The units are only
// detached: they stay in the system's m_DSPs and are not freed here.
void AudioSystem::ReleaseGroup(AudioChannelGroup* group)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    for (AudioDSP* dsp : group->m_DSPs)
        dsp->m_Group = nullptr;
    group->m_DSPs.clear();
    for (AudioChannelGroup* child : group->m_Children)
    {
        child->m_Parent = m_Master;
        m_Master->m_Children.push_back(child);
    }
    if (group->m_Parent != nullptr)
    {
        std::vector<AudioChannelGroup*>& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    for (Slot& slot : m_Slots)
        if (slot.inUse && slot.group == group)
            slot.group = m_Master;
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    delete group;
    ApplyAllGains();
    ApplyAllEffects();
}

AudioResult AudioChannelGroup::SetVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    // std::max answers 0 for a negative volume and for NaN; there is no upper limit.
    m_Volume = std::max(0.0f, volume);
    m_System->ApplyAllGains();
    return kAudioOK;
}

AudioResult AudioChannelGroup::GetVolume(float* volume) const
{
    if (volume == nullptr)
        return kAudioErrInvalidParam;
    *volume = m_Volume;
    return kAudioOK;
}

float AudioChannelGroup::GetAudibleVolume() const
{
    float volume = 1.0f;
    // A group of 0.5 under a master of 0.8 gives 0.5 * 0.8 = 0.4; a group without a parent answers
    // its own volume alone.
    for (const AudioChannelGroup* group = this; group != nullptr; group = group->m_Parent)
        volume *= group->m_Volume;
    return volume;
}

AudioResult AudioChannelGroup::AddGroup(AudioChannelGroup* group)
{
    if (group == nullptr || group == this || group->m_System != m_System)
        return kAudioErrInvalidParam;
    // A group may not hang under one of its own descendants.
    for (const AudioChannelGroup* above = this; above != nullptr; above = above->m_Parent)
        if (above == group)
            return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    // Without this the group would stay in its former parent's list as well. Adding it again to
    // the same parent just moves it to the end.
    if (group->m_Parent != nullptr)
    {
        std::vector<AudioChannelGroup*>& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    group->m_Parent = this;
    m_Children.push_back(group);
    m_System->ApplyAllGains();
    m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioChannelGroup::Release()
{
    // ReleaseGroup appends children to the master's list while walking the group's own; for the
    // master both would be the same vector. The call still answers success.
    if (this == m_System->m_Master)
        return kAudioOK;
    m_System->ReleaseGroup(this);
    return kAudioOK;
}

} // namespace Mirel
