/*
 * Gives audio tests a fixture that owns a system without a real device and helpers to make sounds,
 * render frames and measure them. Time moves only when a test calls Render, which keeps results
 * repeatable.
 */
#pragma once

#include "Platform/audio/AudioSystem.h"

#include "support/MixAnalysis.h"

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
        // A failed Create can leave the pointer null, and TearDown still runs after a failed
        // SetUp.
        if (system != nullptr)
            system->Release();
    }

    AudioSound* MakeSound(const std::vector<uint8_t>& wav, uint32_t mode = kAudioMode2D | kAudioModeLoopOff)
    {
        AudioSound* sound = nullptr;
        EXPECT_EQ(kAudioOK, system->CreateSound(wav.data(), wav.size(), mode, &sound));
        return sound;
    }

    // Returns interleaved stereo: frame i has its left sample at index 2 * i and its right one at
    // 2 * i + 1.
    std::vector<float> Render(size_t frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(kAudioOK, system->Render(out.data(), frames));
        return out;
    }

    static double RMS(const std::vector<float>& stereo, int channel) { return MixRms(stereo, channel); }

    AudioSystem* system = nullptr;
};

} // namespace Mirel
