#pragma once

#include "Platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirel
{

// A loopback system with 32 channels; the test renders it by hand.
class LoopbackAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(kAudioOK, AudioSystem::Create(&system));
        ASSERT_EQ(kAudioOK, system->SetOutput(kAudioOutputNoSound));
        ASSERT_EQ(kAudioOK, system->Init(32));
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->Release();
    }

    AudioSound* MakeSound(const std::vector<uint8_t>& wav, uint32_t mode = kAudioMode2D | kAudioModeLoopOff)
    {
        AudioSound* sound = nullptr;
        EXPECT_EQ(kAudioOK, system->CreateSound(wav.data(), wav.size(), mode, &sound));
        return sound;
    }

    std::vector<float> Render(size_t frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(kAudioOK, system->Render(out.data(), frames));
        return out;
    }

    static double RMS(const std::vector<float>& stereo, int channel)
    {
        double sum = 0;
        const size_t frames = stereo.size() / 2;
        for (size_t i = 0; i < frames; ++i)
            sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
        return std::sqrt(sum / double(frames));
    }

    // The first frame whose left sample is not silent, or -1.
    static long FirstSounding(const std::vector<float>& stereo)
    {
        for (size_t i = 0; i < stereo.size() / 2; ++i)
            if (std::fabs(stereo[i * 2]) > 1e-6f)
                return long(i);
        return -1;
    }

    static size_t SoundingFrames(const std::vector<float>& stereo)
    {
        size_t count = 0;
        for (size_t i = 0; i < stereo.size() / 2; ++i)
            count += std::fabs(stereo[i * 2]) > 1e-6f ? 1 : 0;
        return count;
    }

    AudioSystem* system = nullptr;
};

} // namespace Mirel
