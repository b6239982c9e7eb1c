#pragma once

#include <semaphore.h>

namespace Mirel
{

// A counting semaphore that starts at 0. Every failure of the platform is
// reported ("Failed to ... a semaphore") and the semaphore is used on.
class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Create replaces nothing: it makes the semaphore when it does not exist.
    void Create();
    void Destroy();
    // Blocks until the count is positive, then decrements it.
    void WaitForSignal();
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

} // namespace Mirel
