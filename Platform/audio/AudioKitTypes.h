#pragma once

// Mode bits of kit sounds and channels, time units and the 3D vector the kit
// takes. The mode values are those the engine's clips store.

#include <cstdint>

namespace Mirel
{

enum AudioMode : uint32_t
{
    kAudioModeLoopOff = 0x01,
    kAudioModeLoopNormal = 0x02,
    kAudioMode2D = 0x08,
    kAudioMode3D = 0x10,
    kAudioModeSoftware = 0x40,
    kAudioModeCreateStream = 0x80,
    kAudioModeCreateCompressedSample = 0x200,
    kAudioModeOpenUser = 0x400,
    kAudioModeOpenMemory = 0x800,
    kAudioModeOpenRaw = 0x1000,
    kAudioModeMPEGSearch = 0x8000,
    kAudioModeIgnoreTags = 0x02000000,
    kAudioMode3DCustomRolloff = 0x04000000,
};

enum AudioTimeUnit
{
    kAudioTimeUnitMS = 1,
    kAudioTimeUnitPCM = 2,
};

struct AudioVector
{
    float x = 0, y = 0, z = 0;
};

} // namespace Mirel
