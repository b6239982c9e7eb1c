#pragma once

#include <pthread.h>

namespace Mirel
{

// One platform thread-specific key: every thread sees its own pointer-sized
// value, null until it sets one.
class ThreadSpecificValue
{
public:
    // A key that cannot be created or deleted is reported as "rc != 0".
    ThreadSpecificValue();
    ~ThreadSpecificValue();
    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

private:
    pthread_key_t m_Key;
};

} // namespace Mirel
