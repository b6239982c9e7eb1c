#pragma once

// The wiring faults that every layer's record refuses, checked the same way
// for each layer: the test executable installs the layer before its first
// test, as the player does, so a second installation, a reset once it is
// cleaned up, and any use once it is cleaned up each end the process with
// status 1 and a line naming the layer. Each case runs in a child process.

#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace MirelTest
{

// A use of the layer's state, named for the failure message.
struct LayerUse
{
    const char* what;
    std::function<void()> use;
};

inline void ExpectLayerWiringFaultsEndTheProcess(const std::string& layer, const std::function<void()>& install,
                                                 const std::function<void()>& cleanup,
                                                 std::initializer_list<LayerUse> uses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SCOPED_TRACE("the layer " + layer);
    EXPECT_EXIT(install(), ::testing::ExitedWithCode(1), "^the layer " + layer + " was installed twice\n$");
    EXPECT_EXIT(
        {
            cleanup();
            Mirel::ResetLayerStateForTests(layer);
        },
        ::testing::ExitedWithCode(1), "^the layer " + layer + " was reset before it was installed\n$");
    for (const LayerUse& use : uses)
    {
        EXPECT_EXIT(
            {
                cleanup();
                use.use();
            },
            ::testing::ExitedWithCode(1), "^the layer " + layer + " was used before it was installed\n$")
            << use.what;
    }
}

} // namespace MirelTest
