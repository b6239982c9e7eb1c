#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(InputManager, KeyStateAcrossFrames)
{
    RegisterClassStartup<InputManager>();
    Object::SetMaxClassID(200);
    Object::InitializeAllClasses();
    InputManager* input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
    ASSERT_NE(input, nullptr);
    SetManagerInContext(kInputManagerSlot, input);
    EXPECT_EQ(GetInputManagerPtr(), input) << "found in global manager slot 1";

    const int key = kMouseButton0Key;
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKey(key));
    EXPECT_TRUE(input->GetKeyDown(key)) << "pressed in this frame";
    input->SetMouseDelta(Vector3f(1, 2, 0));
    input->EndFrame();
    EXPECT_TRUE(input->GetKey(key)) << "still held";
    EXPECT_FALSE(input->GetKeyDown(key)) << "only in the frame it went down";
    EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0)) << "the delta is per frame";

    input->SetKeyState(key, true);
    EXPECT_FALSE(input->GetKeyDown(key)) << "going down while held is no press";
    input->SetKeyState(key, false);
    EXPECT_FALSE(input->GetKey(key));
    EXPECT_TRUE(input->GetKeyUp(key));
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKeyDown(key) && input->GetKeyUp(key)) << "down and up in one frame are both seen";
    input->SetKeyState(key, false);
    EXPECT_TRUE(input->GetKey(key)) << "a key pressed this frame counts as held until the frame ends";
    input->EndFrame();
    EXPECT_FALSE(input->GetKey(key));

    EXPECT_FALSE(input->GetKey(-1));
    EXPECT_FALSE(input->GetKey(kKeyCodeCount));
    input->SetKeyState(kKeyCodeCount, true); // out of range: ignored, no crash
    DestroySingleObject(input);
    EXPECT_EQ(GetInputManagerPtr(), nullptr) << "the slot is cleared with the manager";
}
