/*
 * Serializes the preload table by transferring the base object's data before the asset pointers.
 */
#include "Runtime/Misc/PreloadData.h"

namespace Mirel
{

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
MIREL_IMPLEMENT_TRANSFER(PreloadData)

} // namespace Mirel
