// Mixing 32 voices that each go through a low-pass unit of their own, for
// 0.25 s of stereo output on the loopback device, beside the same 32 voices
// unfiltered on a second loopback device as the baseline: the ratio is what
// the filters cost on top of the plain mix.

#include "benchmarks/support/BaselineRatio.h"

#include "Platform/audio/AudioSystem.h"
#include "tests/support/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Mirel;

const int kFilterRate = 44100;
const int kFilterVoices = 32;
const size_t kFrames = kFilterRate / 4;

// 32 looping voices at different pitches; each in a group of its own with a
// low-pass when filtered.
AudioSystem* StartVoices(bool filtered)
{
    AudioSystem* system = nullptr;
    AudioSystem::Create(&system);
    system->SetOutput(kAudioOutputNoSound);
    if (system->Init(kFilterVoices) != kAudioOK)
    {
        system->Release();
        return nullptr;
    }
    for (int v = 0; v < kFilterVoices; ++v)
    {
        const std::vector<uint8_t> wav = MakeSineWav(200.0 + 211.0 * v, kFilterRate, kFilterRate / 2, 0.05);
        AudioSound* sound = nullptr;
        system->CreateSound(wav.data(), wav.size(), kAudioMode2D | kAudioModeLoopNormal, &sound);
        AudioChannel channel;
        system->PlaySound(sound, true, &channel);
        if (filtered)
        {
            AudioChannelGroup* group = nullptr;
            system->CreateChannelGroup("voice", &group);
            AudioDSP* lowPass = nullptr;
            system->CreateDSPByType(kAudioDSPLowPass, &lowPass);
            lowPass->SetParameter(0, 1000.0f + 400.0f * float(v));
            group->AddDSP(lowPass);
            channel.SetChannelGroup(group);
        }
        channel.SetPaused(false);
    }
    return system;
}

void BM_Mix32LowPassVoicesBeside32Plain(benchmark::State& state)
{
    // OpenAL's calls go to the context made current last, but a loopback
    // device renders its own mix whatever is current: the plain voices are
    // set up first, the filtered ones after, and freed in reverse.
    AudioSystem* plain = StartVoices(false);
    AudioSystem* filtered = StartVoices(true);
    if (filtered == nullptr || plain == nullptr)
    {
        state.SkipWithError("the loopback device does not open");
        if (filtered != nullptr)
            filtered->Release();
        if (plain != nullptr)
            plain->Release();
        return;
    }
    std::vector<float> out(kFrames * 2);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        filtered->Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    ratio.Report(state,
                 [&]
                 {
                     plain->Render(out.data(), kFrames);
                     benchmark::DoNotOptimize(out.data());
                 });
    // Both mixes must still hold every voice, or the ratio means nothing.
    state.counters["filtered voices"] = benchmark::Counter(filtered->GetPlayingChannelCount());
    state.counters["plain voices"] = benchmark::Counter(plain->GetPlayingChannelCount());
    filtered->Release();
    plain->Release();
}
BENCHMARK(BM_Mix32LowPassVoicesBeside32Plain)->Unit(benchmark::kMillisecond);

} // namespace
