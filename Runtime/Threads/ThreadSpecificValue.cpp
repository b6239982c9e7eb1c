/*
 * Ties a pthread key to the object's lifetime; with no destructor function given, pthread frees no
 * stored value at thread exit.
 */
#include "Runtime/Threads/ThreadSpecificValue.h"

#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

ThreadSpecificValue::ThreadSpecificValue()
{
    int rc = pthread_key_create(&m_Key, nullptr);
    if (rc != 0)
        ErrorString("rc != 0");
}

ThreadSpecificValue::~ThreadSpecificValue()
{
    int rc = pthread_key_delete(m_Key);
    if (rc != 0)
        ErrorString("rc != 0");
}

} // namespace Mirel
