/*
 * Defines the transfer functions of the shared test classes and registers those classes. Each
 * function passes its base class first and then its fields by name, and that order is also the
 * byte order in a written file. Changing it therefore changes the committed fixtures and the
 * offsets that the corpus test works out by hand.
 */
#include "SerializeTestSupport.h"

#include "Runtime/Utilities/LogAssert.h"
#include "tests/support/ClassRegistration.h"

namespace Mirel
{

template <class TransferFunction>
void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    // The bool takes one byte; padding it to four puts m_Count at byte 4 and m_Speed at byte 8.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Items, "m_Items");
    transfer.Transfer(m_Table, "m_Table");
    // This flag is what lets dependency collection continue through the reference.
    transfer.Transfer(m_Target, "m_Target", kFollowReferenceFlag);
    transfer.Transfer(m_Lazy, "m_Lazy");
    transfer.Transfer(m_Nested, "m_Nested", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(SerializeTestObject)

template <class TransferFunction>
void BoolIntObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flag, "m_Flag");
    // With this padding the whole object takes 8 bytes, a size the corpus test relies on to find
    // the object after it.
    transfer.Align();
    transfer.Transfer(m_Value, "m_Value");
}
MIREL_IMPLEMENT_TRANSFER(BoolIntObject)

template <class TransferFunction>
void TestGlobalManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rate, "m_Rate");
}
MIREL_IMPLEMENT_TRANSFER(TestGlobalManager)

template <class TransferFunction>
void TestLevelManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Level, "m_Level");
}
MIREL_IMPLEMENT_TRANSFER(TestLevelManager)

void RegisterSerializeTestClasses()
{
    if (!RegisterClassesForTest<SerializeTestObject, BoolIntObject, TestGlobalManager, TestLevelManager,
                                ScriptLikeObject>())
        return;
}

} // namespace Mirel
