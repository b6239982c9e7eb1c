// Scripts run through many automatic collections of the managed heap: every
// internal call that hands a managed object back allocates it while the
// collector may stop the world, on the main thread and with a collection
// started from another native thread attached to the runtime (as the loading
// thread is).

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Mono/MonoUtility.h"

#include <atomic>
#include <thread>

namespace MirelTest
{
namespace
{

const int kStressTag = 20001;

class CollectionStressTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        TagManager::RegisterDefaultTagsAndLayers();
        TagManager::RegisterTag(kStressTag, "Stress");
    }

    int StaticInt(const char* field)
    {
        MonoClass* stress = ScriptClass("Behaviours", "CollectionStress");
        int value = 0;
        mono_field_static_get_value(mono_class_vtable(GetManagedDomain(), stress),
                                    mono_class_get_field_from_name(stress, field), &value);
        return value;
    }
    std::string FirstFailure()
    {
        MonoClass* stress = ScriptClass("Behaviours", "CollectionStress");
        MonoObject* text = nullptr;
        mono_field_static_get_value(mono_class_vtable(GetManagedDomain(), stress),
                                    mono_class_get_field_from_name(stress, "FirstFailure"), &text);
        return ToStd(text);
    }
    int Collections()
    {
        MonoMethod* count = ScriptMethod("Behaviours", "CollectionStress", "Collections", 0);
        MonoObject* boxed = mono_runtime_invoke(count, nullptr, nullptr, nullptr);
        return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    // Frames of a script component whose Update runs the rounds, at least
    // `frames` of them and more (up to ten times as many) until the collector
    // has run `collections` times on its own: how often it runs depends on how
    // large the heap already is, which tests run earlier change. The last
    // frame's delayed destructions run before the test ends.
    void RunStressFrames(int frames, int collections)
    {
        const int before = Collections();
        GameObject* host = NewGameObject("stress host");
        AddScript(*host, Script("CollectionStress"));
        for (int i = 0; i < frames || (Collections() - before < collections && i < frames * 10); ++i)
            Frame();
        DestroyGameObject(host);
        Frame();
    }
};

TEST_F(CollectionStressTest, ScriptsCreatingWrappersSurviveAutomaticCollections)
{
    const int before = Collections();
    RunStressFrames(150, 20);
    EXPECT_GE(Collections() - before, 20) << "the rounds make the collector run many times on its own";
    EXPECT_EQ(0, StaticInt("Failures")) << FirstFailure();
}

TEST_F(CollectionStressTest, CollectionsStartedFromAnAttachedNativeThread)
{
    // A second native thread attached to the runtime, as the loading thread
    // is, allocates managed objects (from native code and from managed code)
    // and collects, while the main thread's script runs its rounds.
    MonoMethod* garbage = ScriptMethod("Behaviours", "CollectionStress", "MakeGarbage", 0);
    ASSERT_NE(nullptr, garbage);
    MonoDomain* domain = GetManagedDomain();
    std::atomic<bool> stop(false);
    std::atomic<int> threadRounds(0);
    std::thread other(
        [&]
        {
            MonoThread* thread = mono_thread_attach(domain);
            while (!stop.load())
            {
                for (int i = 0; i < 16; ++i)
                    CreateManagedString("made on another thread");
                mono_runtime_invoke(garbage, nullptr, nullptr, nullptr);
                if (threadRounds.fetch_add(1) % 8 == 0)
                    MonoCompat::CollectGarbage();
            }
            mono_thread_detach(thread);
        });
    const int before = Collections();
    // The other thread's rounds depend on the scheduler: on a loaded machine
    // it may not run at all during the first batch of frames, so the scripts
    // go on (within a bound) until it has collected beside them.
    RunStressFrames(60, 10);
    for (int batch = 0; batch < 20 && threadRounds.load() <= 8; ++batch)
        RunStressFrames(60, 0);
    stop = true;
    other.join();
    EXPECT_GT(threadRounds.load(), 8) << "the other thread collected while the scripts ran";
    EXPECT_GE(Collections() - before, 10);
    EXPECT_EQ(0, StaticInt("Failures")) << FirstFailure();
}

} // namespace
} // namespace MirelTest
