#include "Runtime/Graphics/GraphicsSeams.h"

namespace Mirel
{

GraphicsSeams gGraphicsSeams;

} // namespace Mirel
