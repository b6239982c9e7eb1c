#pragma once

// A named call stored in a clip at a time on its timeline, with at most one
// argument for the receiving script method.

#include "Runtime/BaseClasses/PPtr.h"

#include <string>

namespace Mirel
{

class AnimationState;

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    // Stored and serialized; firing does not consult it.
    int messageOptions = 0;
    // The state firing the event, while a receiver that takes the event
    // itself runs; never serialized.
    AnimationState* firingState = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

} // namespace Mirel
