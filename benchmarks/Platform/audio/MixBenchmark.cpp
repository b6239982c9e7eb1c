// Mixing 32 voices for one second of stereo output on the audio kit's
// loopback device: 32 looping mono clips of 0.5 s, 3D, around the listener,
// at pitches between 0.8 and 1.2 (so the mixer resamples). The counter
// "real-time fraction" is the time one second of audio takes to mix, in
// seconds. The baseline mixes the same 32 voices by hand (gain times
// sample, summed into two channels, no resampling or panning).

#include "benchmarks/support/BaselineRatio.h"

#include "Platform/audio/AudioSystem.h"
#include "tests/support/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace Mirel;

const int kRate = 44100;
const int kVoices = 32;

void BM_Mix32VoicesForOneSecond(benchmark::State& state)
{
    AudioSystem* system = nullptr;
    AudioSystem::Create(&system);
    system->SetOutput(kAudioOutputNoSound);
    if (system->Init(kVoices) != kAudioOK)
    {
        state.SkipWithError("the loopback device does not open");
        system->Release();
        return;
    }
    std::vector<std::vector<int16_t>> pcm;
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<uint8_t> wav = MakeSineWav(200.0 + 37.0 * v, kRate, kRate / 2, 0.05);
        AudioSound* sound = nullptr;
        system->CreateSound(wav.data(), wav.size(), kAudioMode3D | kAudioModeLoopNormal, &sound);
        AudioChannel channel;
        system->PlaySound(sound, true, &channel);
        AudioVector position;
        position.x = std::cos(v * 0.7f) * (1.0f + v);
        position.z = std::sin(v * 0.7f) * (1.0f + v);
        channel.Set3DAttributes(position, AudioVector());
        channel.SetFrequency(kRate * (0.8f + 0.4f * float(v) / kVoices));
        channel.SetPaused(false);
        std::vector<int16_t> samples((wav.size() - 44) / 2);
        std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
        pcm.push_back(std::move(samples));
    }
    std::vector<float> out(size_t(kRate) * 2);
    double mixing = 0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        system->Render(out.data(), kRate);
        mixing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
    }
    std::vector<float> manual(out.size());
    ratio.Report(state,
                 [&]
                 {
                     std::fill(manual.begin(), manual.end(), 0.0f);
                     for (int v = 0; v < kVoices; ++v)
                     {
                         const std::vector<int16_t>& samples = pcm[size_t(v)];
                         const float gain = 0.5f / (1.0f + v) / 32768.0f;
                         for (size_t i = 0; i < size_t(kRate); ++i)
                         {
                             const float value = samples[i % samples.size()] * gain;
                             manual[i * 2] += value;
                             manual[i * 2 + 1] += value;
                         }
                     }
                     benchmark::DoNotOptimize(manual.data());
                 });
    // Every voice must still be playing, or the figure means nothing.
    state.counters["voices"] = benchmark::Counter(system->GetPlayingChannelCount());
    double sum = 0;
    for (float value : out)
        sum += double(value) * value;
    state.counters["mix rms"] = benchmark::Counter(std::sqrt(sum / double(out.size())));
    state.counters["real-time fraction"] =
        benchmark::Counter(mixing / double(state.iterations() > 0 ? state.iterations() : 1));
    system->Release();
}
BENCHMARK(BM_Mix32VoicesForOneSecond)->Unit(benchmark::kMillisecond);

} // namespace
