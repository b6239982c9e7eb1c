/*
 * Lists the fields of BenchmarkObject in their serialized order, with one template serving both
 * writing and reading, so a change of order here changes the data layout.
 */
#include "BenchmarkClasses.h"
#include "tests/support/ClassRegistration.h"

namespace Mirel
{

template <class TransferFunction>
void BenchmarkObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    // The flag before this is a bool, so the stream is aligned again ahead of the four-byte
    // numbers.
    transfer.Align();
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Y, "m_Y");
    transfer.Transfer(m_Z, "m_Z");
    transfer.Transfer(m_Target, "m_Target");
}
MIREL_IMPLEMENT_TRANSFER(BenchmarkObject)

void RegisterBenchmarkClasses()
{
    if (!RegisterClassesForTest<BenchmarkObject>())
        return;
}

} // namespace Mirel
