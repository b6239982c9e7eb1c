#pragma once

// A benchmark times its subject beside a baseline in the same run: the
// subject's loop is timed here as well as by Google Benchmark, the baseline
// runs as many times right after it, and the counters report both per
// iteration and their ratio (subject / baseline), which stays comparable
// between machines and runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace MirelBench
{

class BaselineRatio
{
public:
    BaselineRatio()
        : m_Start(Clock::now())
    {
    }

    // Work inside the state loop that is not the subject's (clean-up between
    // iterations) goes between these, instead of state.PauseTiming and
    // ResumeTiming.
    void Pause(benchmark::State& state)
    {
        state.PauseTiming();
        m_PausedAt = Clock::now();
    }
    void Resume(benchmark::State& state)
    {
        m_Paused += Clock::now() - m_PausedAt;
        state.ResumeTiming();
    }

    // Call right after the state loop; runs baseline() once per iteration.
    template <class Baseline>
    void Report(benchmark::State& state, Baseline&& baseline)
    {
        const double subject = Seconds(Clock::now() - m_Start - m_Paused);
        const int64_t runs = state.iterations() > 0 ? int64_t(state.iterations()) : 1;
        const Clock::time_point start = Clock::now();
        for (int64_t i = 0; i < runs; ++i)
            baseline();
        const double base = Seconds(Clock::now() - start);
        state.counters["subject ns"] = benchmark::Counter(subject * 1e9 / double(runs));
        state.counters["baseline ns"] = benchmark::Counter(base * 1e9 / double(runs));
        state.counters["ratio"] = benchmark::Counter(base > 0.0 ? subject / base : 0.0);
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    Clock::time_point m_Start;
    Clock::time_point m_PausedAt;
    Clock::duration m_Paused{0};
};

} // namespace MirelBench
