#include "Classes/MotionLib.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <cmath>
#include <cstring>

namespace Mirel
{

namespace MotionLib
{

// The stand-in sensors deliver between 10 and 100 samples a second, as a
// phone's motion manager does: a longer or shorter interval is held to that
// range.
constexpr double kShortestInterval = 0.01;
constexpr double kLongestInterval = 0.1;

struct Filter
{
    double value[3] = {0.0, 0.0, 0.0};
    double previous[3] = {0.0, 0.0, 0.0};
    double lastTime = -1.0;
    double rc = 0.0;
    float cutoff = 1.0f;

    void Start()
    {
        lastTime = -1.0;
        rc = double(1.0f / cutoff);
    }

    void LowPass(const double input[3], double t)
    {
        if (lastTime < 0.0)
        {
            lastTime = t;
            return;
        }
        const double dt = t - lastTime;
        const double alpha = dt / (dt + rc);
        for (int i = 0; i < 3; ++i)
            value[i] = (1.0 - alpha) * value[i] + alpha * input[i];
        lastTime = t;
    }

    void HighPass(const double input[3], double t)
    {
        if (lastTime < 0.0)
        {
            lastTime = t;
            return;
        }
        const double dt = t - lastTime;
        const double alpha = dt / (dt + rc);
        for (int i = 0; i < 3; ++i)
        {
            value[i] = alpha * (value[i] + input[i] - previous[i]);
            previous[i] = input[i];
        }
        lastTime = t;
    }
};

struct Quaternion
{
    double x, y, z, w;
};

struct Sample
{
    MotionVector acceleration;
    MotionMatrix matrix;
};

struct State
{
    bool initialised = false;
    int running = 0;
    int fullMotion = 0;
    int resetGravityPending = 1;
    // A copy of the reference attitude: the sample's own attitude is turned
    // by it afterwards, so keeping that object would make every reference
    // the identity after its first use.
    bool haveReference = false;
    Quaternion reference = {0.0, 0.0, 0.0, 1.0};
    int dataAvailable = 0;
    int gyroAvailable = 0;
    int accelAvailable = 0;
    Sample slots[2] = {};
    double interval = kLongestInterval;
    bool delivered = false;
    double lastDelivery = 0.0;
};

State s_State;
Filter s_Gravity, s_Shake, s_ShakeSmoothing, s_UserAcceleration;
bool s_DeviceMotionAvailable = false;
bool s_HaveAcceleration = false;
double s_Acceleration[3] = {0.0, 0.0, 0.0};
bool s_HaveAttitude = false;
Quaternion s_Attitude = {0.0, 0.0, 0.0, 1.0};

Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion Inverse(const Quaternion& q)
{
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return n > 0.0 ? Quaternion{-q.x / n, -q.y / n, -q.z / n, q.w / n} : Quaternion{0.0, 0.0, 0.0, 1.0};
}

void ZeroSlots()
{
    std::memset(s_State.slots, 0, sizeof(s_State.slots));
}

double Interval(float seconds)
{
    if (!(seconds >= kShortestInterval))
        return kShortestInterval;
    return seconds > kLongestInterval ? kLongestInterval : double(seconds);
}

// ---- the entry points ----

void MotLib_Stop();

void MotLib_Init()
{
    State& state = s_State;
    state.initialised = true;
    state.running = 0;
    state.fullMotion = 0;
    state.resetGravityPending = 1;
    state.haveReference = false;
    s_Gravity.cutoff = 1.0f;
    s_Shake.cutoff = 1000.0f;
    s_ShakeSmoothing.cutoff = 10.0f;
    s_UserAcceleration.cutoff = 10.0f;
    for (Filter* filter : {&s_Gravity, &s_Shake, &s_ShakeSmoothing, &s_UserAcceleration})
        filter->Start();
    state.gyroAvailable = s_DeviceMotionAvailable ? 1 : 0;
    state.accelAvailable = 1;
    ZeroSlots();
    state.dataAvailable = 0;
}

void MotLib_Shutdown()
{
    MotLib_Stop();
    s_State.initialised = false;
}

int MotLib_IsAccelSupported()
{
    return s_State.accelAvailable;
}

int MotLib_IsFullMotionSupported()
{
    return s_State.gyroAvailable;
}

void Start(float interval, bool fullMotion)
{
    State& state = s_State;
    if (state.running)
        return;
    state.running = 1;
    state.resetGravityPending = fullMotion ? 1 : 0;
    state.dataAvailable = 0;
    state.fullMotion = fullMotion ? 1 : 0;
    state.interval = Interval(interval);
    state.delivered = false;
}

void MotLib_StartAccel(float interval)
{
    Start(interval, false);
}

void MotLib_StartFullMotion(float interval)
{
    Start(interval, true);
}

void MotLib_Stop()
{
    if (!s_State.running)
        return;
    s_State.running = 0;
    s_State.haveReference = false;
}

int MotLib_Running()
{
    return s_State.running;
}

const Sample& Slot(int slot)
{
    return s_State.slots[slot == 1 ? 1 : 0];
}

MotionVector MotLib_GetAccel(int slot)
{
    return Slot(slot).acceleration;
}

MotionMatrix MotLib_GetRotation(int slot)
{
    return Slot(slot).matrix;
}

void MotLib_ResetGravity()
{
    s_State.resetGravityPending = 1;
}

int MotLib_DataAvailable()
{
    return s_State.dataAvailable;
}

template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

void HandleDeviceMotion(const float attitude[4], const MotionVector& userAcceleration, double timestamp)
{
    State& state = s_State;
    Quaternion q = {attitude[0], attitude[1], attitude[2], attitude[3]};
    if (state.resetGravityPending)
    {
        state.reference = q;
        state.haveReference = true;
        state.resetGravityPending = 0;
    }
    if (state.haveReference)
        q = Multiply(Inverse(state.reference), q);
    const double input[3] = {userAcceleration.x, userAcceleration.y, userAcceleration.z};
    s_UserAcceleration.LowPass(input, timestamp);

    Sample& slot = state.slots[0];
    slot.acceleration = {float(s_UserAcceleration.value[0]), float(s_UserAcceleration.value[1]),
                         float(s_UserAcceleration.value[2])};
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m[3][3] = {
        {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (x * z + y * w)},
        {2.0 * (x * y + z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - x * w)},
        {2.0 * (x * z - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (x * x + y * y)},
    };
    float* out = slot.matrix.m;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out[row * 4 + column] = float(m[row][column]);
        out[row * 4 + 3] = 0.0f;
    }
    out[12] = 1.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    state.dataAvailable = 1;
}

void HandleAccelerometer(const MotionVector& acceleration, double timestamp)
{
    State& state = s_State;
    const double input[3] = {acceleration.x, acceleration.y, acceleration.z};
    s_Gravity.LowPass(input, timestamp);
    s_Shake.HighPass(input, timestamp);
    s_ShakeSmoothing.LowPass(s_Shake.value, timestamp);

    const float gx = float(s_Gravity.value[0]), gy = float(s_Gravity.value[1]), gz = float(s_Gravity.value[2]);
    const float s = 1.0f / (gx * gx + gy * gy + gz * gz);
    const float nx = -gx * s, ny = -gy * s, nz = -gz * s;
    const float q = 1.0f / (ny * ny + nz * nz);
    const float a = nz * q, b = -ny * q;
    const float L = nz * a - ny * b, K = nx * b, J = -nx * a;

    Sample& slot = state.slots[0];
    slot.acceleration = {float(s_ShakeSmoothing.value[0]), float(s_ShakeSmoothing.value[1]),
                         float(s_ShakeSmoothing.value[2])};
    // While the gravity estimate is zero (or lies along x alone) the
    // orientation is undefined: the last good matrix stays.
    const float matrix[12] = {L, 0.0f, nx, 0.0f, K, a, ny, 0.0f, J, b, nz, 0.0f};
    bool finite = true;
    for (float value : matrix)
        finite = finite && std::isfinite(value);
    if (finite)
    {
        std::memcpy(slot.matrix.m, matrix, sizeof(matrix));
        slot.matrix.m[12] = 1.0f;
        slot.matrix.m[13] = 0.0f;
        slot.matrix.m[14] = 0.0f;
    }
    state.dataAvailable = 1;
}

void SetMotionDeviceMotionAvailable(bool available)
{
    // What the device has is known before the module starts: the answers
    // hold from now on, and MotLib_Init reads them again.
    s_DeviceMotionAvailable = available;
    s_State.gyroAvailable = available ? 1 : 0;
    s_State.accelAvailable = 1;
}

void SetMotionAcceleration(float x, float y, float z)
{
    s_Acceleration[0] = x;
    s_Acceleration[1] = y;
    s_Acceleration[2] = z;
    s_HaveAcceleration = true;
}

void SetMotionAttitude(float x, float y, float z, float w)
{
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (!(n > 0.0) || !std::isfinite(n))
        return;
    s_Attitude = {x / n, y / n, z / n, w / n};
    s_HaveAttitude = true;
}

void PollMotion(double now)
{
    State& state = s_State;
    if (!state.running)
        return;
    if (state.delivered && now - state.lastDelivery < state.interval)
        return;
    if (state.fullMotion)
    {
        if (!state.gyroAvailable || !s_HaveAttitude)
            return;
        const float attitude[4] = {float(s_Attitude.x), float(s_Attitude.y), float(s_Attitude.z), float(s_Attitude.w)};
        // The replayed device gives its attitude alone: no acceleration by
        // the user.
        HandleDeviceMotion(attitude, MotionVector{0.0f, 0.0f, 0.0f}, now);
    }
    else
    {
        if (!s_HaveAcceleration)
            return;
        HandleAccelerometer(MotionVector{float(s_Acceleration[0]), float(s_Acceleration[1]), float(s_Acceleration[2])},
                            now);
    }
    state.delivered = true;
    state.lastDelivery = now;
}

void ResetMotionModule()
{
    s_State = State();
    s_Gravity = Filter();
    s_Shake = Filter();
    s_ShakeSmoothing = Filter();
    s_UserAcceleration = Filter();
    s_DeviceMotionAvailable = false;
    s_HaveAcceleration = false;
    s_HaveAttitude = false;
    s_Attitude = {0.0, 0.0, 0.0, 1.0};
}

void RegisterMotionEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "MotLib_Init", &MotLib_Init);
    Enter(registry, "MotLib_Shutdown", &MotLib_Shutdown);
    Enter(registry, "MotLib_IsAccelSupported", &MotLib_IsAccelSupported);
    Enter(registry, "MotLib_IsFullMotionSupported", &MotLib_IsFullMotionSupported);
    Enter(registry, "MotLib_StartAccel", &MotLib_StartAccel);
    Enter(registry, "MotLib_StartFullMotion", &MotLib_StartFullMotion);
    Enter(registry, "MotLib_Stop", &MotLib_Stop);
    Enter(registry, "MotLib_Running", &MotLib_Running);
    Enter(registry, "MotLib_GetAccel", &MotLib_GetAccel);
    Enter(registry, "MotLib_GetRotation", &MotLib_GetRotation);
    Enter(registry, "MotLib_ResetGravity", &MotLib_ResetGravity);
    Enter(registry, "MotLib_DataAvailable", &MotLib_DataAvailable);
}

} // namespace MotionLib

void DeliverDeviceMotionSample(const float attitude[4], const MotionVector& userAcceleration, double timestamp)
{
    MotionLib::HandleDeviceMotion(attitude, userAcceleration, timestamp);
}

void DeliverAccelerometerSample(const MotionVector& acceleration, double timestamp)
{
    MotionLib::HandleAccelerometer(acceleration, timestamp);
}

void SetMotionDeviceMotionAvailable(bool available)
{
    MotionLib::SetMotionDeviceMotionAvailable(available);
}

void SetMotionAcceleration(float x, float y, float z)
{
    MotionLib::SetMotionAcceleration(x, y, z);
}

void SetMotionAttitude(float x, float y, float z, float w)
{
    MotionLib::SetMotionAttitude(x, y, z, w);
}

void PollMotion(double now)
{
    MotionLib::PollMotion(now);
}

void ResetMotionModule()
{
    MotionLib::ResetMotionModule();
}

void RegisterMotionEntryPoints()
{
    MotionLib::RegisterMotionEntryPoints();
}

} // namespace Mirel
