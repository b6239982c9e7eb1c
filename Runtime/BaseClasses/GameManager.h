#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

namespace Mirel
{

// An engine-wide service reached through its manager slot. The frame reaches
// managers through the player loop's phase table (Runtime/Misc/PlayerLoopPhases.h);
// here are only the two notifications the player sends to particular slots:
// a level's clean-up and the player's quit. Their defaults do nothing.
class GameManager : public Object
{
    MIREL_DECLARE_ABSTRACT_OBJECT(GameManager, Object, kGameManagerClassID)

    GameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : Object(allocator, mode)
    {
    }
    // Clears every manager slot that points to this manager.
    ~GameManager() override;

    const char* GetName() const override { return Object::GetClassName(this).c_str(); }

    virtual void CleanupLevel() {}
    virtual void PlayerQuitting() {}
};

// Lives for the whole run; read from the global managers file at start-up.
class GlobalGameManager : public GameManager
{
    MIREL_DECLARE_ABSTRACT_OBJECT(GlobalGameManager, GameManager, kGlobalGameManagerClassID)

    GlobalGameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GameManager(allocator, mode)
    {
    }

    // No fields of its own: a concrete manager's routine starts with this,
    // which the type tree shows as a "Base" node of this type.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferEmptyNode(this, "Base", "GlobalGameManager");
    }
};

// Belongs to the loaded level and is replaced with it.
class LevelGameManager : public GameManager
{
    MIREL_DECLARE_ABSTRACT_OBJECT(LevelGameManager, GameManager, kLevelGameManagerClassID)

    LevelGameManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GameManager(allocator, mode)
    {
    }

    // Level managers show their base as a "Base" node of type "GameManager".
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferEmptyNode(this, "Base", "GameManager");
    }
};

} // namespace Mirel
