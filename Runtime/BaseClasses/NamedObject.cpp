/*
 * Transfers the base class's fields before the name, so serialized data follows that order.
 */
#include "Runtime/BaseClasses/NamedObject.h"

namespace Mirel
{

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(NamedObject)

} // namespace Mirel
