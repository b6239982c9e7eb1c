/*
 * Turns accelerometer readings or device attitudes into samples, each an acceleration and a
 * matrix, that scripts fetch through the MotLib_ functions. The setters store the latest reading,
 * and PollMotion hands it to the handler of the running mode once the interval has passed. The
 * handler filters it and writes result slot 0, which the getters read. Everything lives in
 * gShellState->motion, and MotLib_Init must come before a start because it sets the filter cutoffs
 * and clears the slots.
 */
#include "Classes/MotionLib.h"

#include "Classes/ShellState.h"
#include "Runtime/Misc/StartupRegistry.h"

#include <cmath>
#include <cstring>

namespace Mirel
{

namespace MotionLib
{

MotionModuleState& Motion()
{
    return gShellState->motion;
}

// The Hamilton product a * b. The order of the operands matters: swapping them gives a different
// rotation.
Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion Inverse(const Quaternion& q)
{
    // The conjugate divided by the squared length, so it also inverts a quaternion that is not of
    // unit length. A zero quaternion yields the identity instead of a division by zero.
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return n > 0.0 ? Quaternion{-q.x / n, -q.y / n, -q.z / n, q.w / n} : Quaternion{0.0, 0.0, 0.0, 1.0};
}

void ZeroSlots()
{
    std::memset(Motion().state.slots, 0, sizeof(Motion().state.slots));
}

double Interval(float seconds)
{
    // Written as a negated comparison so that NaN also ends up at the shortest interval.
    if (!(seconds >= kShortestInterval))
        return kShortestInterval;
    return seconds > kLongestInterval ? kLongestInterval : double(seconds);
}

// ---- the entry points ----

void MotLib_Stop();

void MotLib_Init()
{
    MotionModuleState& motion = Motion();
    State& state = motion.state;
    state.initialised = true;
    state.running = 0;
    state.fullMotion = 0;
    state.resetGravityPending = 1;
    state.haveReference = false;
    // The gravity and shake filters read the raw acceleration, shakeSmoothing reads the output of
    // shake, and userAcceleration serves device motion alone.
    motion.gravity.cutoff = 1.0f;
    motion.shake.cutoff = 1000.0f;
    motion.shakeSmoothing.cutoff = 10.0f;
    motion.userAcceleration.cutoff = 10.0f;
    for (Filter* filter : {&motion.gravity, &motion.shake, &motion.shakeSmoothing, &motion.userAcceleration})
        filter->Start();
    state.gyroAvailable = motion.deviceMotionAvailable ? 1 : 0;
    state.accelAvailable = 1;
    // The matrices are all zero, not identity, until a sample fills them; dataAvailable tells a
    // script whether one has arrived.
    ZeroSlots();
    state.dataAvailable = 0;
}

void MotLib_Shutdown()
{
    MotLib_Stop();
    Motion().state.initialised = false;
}

int MotLib_IsAccelSupported()
{
    return Motion().state.accelAvailable;
}

int MotLib_IsFullMotionSupported()
{
    return Motion().state.gyroAvailable;
}

void Start(float interval, bool fullMotion)
{
    State& state = Motion().state;
    // A start while running changes nothing: to switch the mode or the interval, call MotLib_Stop
    // first.
    if (state.running)
        return;
    state.running = 1;
    // In device motion the first sample after a start becomes the reference; the accelerometer
    // handler never looks at this flag.
    state.resetGravityPending = fullMotion ? 1 : 0;
    state.dataAvailable = 0;
    state.fullMotion = fullMotion ? 1 : 0;
    state.interval = Interval(interval);
    // Lets the first poll deliver at once, whatever lastDelivery holds from an earlier run.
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
    if (!Motion().state.running)
        return;
    // The slots and dataAvailable are left alone, so the last sample can still be read after a
    // stop.
    Motion().state.running = 0;
    Motion().state.haveReference = false;
}

int MotLib_Running()
{
    return Motion().state.running;
}

const Sample& Slot(int slot)
{
    // Any index other than 1 reads slot 0, so a bad index cannot leave the array. Both sample
    // handlers write slot 0 only.
    return Motion().state.slots[slot == 1 ? 1 : 0];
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
    // Takes effect at the next device motion sample, whose attitude becomes the new reference.
    Motion().state.resetGravityPending = 1;
}

int MotLib_DataAvailable()
{
    return Motion().state.dataAvailable;
}

template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

void HandleDeviceMotion(const float attitude[4], const MotionVector& userAcceleration, double timestamp)
{
    State& state = Motion().state;
    Quaternion q = {attitude[0], attitude[1], attitude[2], attitude[3]};
    if (state.resetGravityPending)
    {
        state.reference = q;
        state.haveReference = true;
        state.resetGravityPending = 0;
    }
    // Gives the rotation from the reference to the current attitude. With a reference of 30
    // degrees about z and an attitude of 50 degrees about z, the result is 20 degrees about z. The
    // sample that sets the reference gives the identity.
    if (state.haveReference)
        q = Multiply(Inverse(state.reference), q);
    const double input[3] = {userAcceleration.x, userAcceleration.y, userAcceleration.z};
    Filter& filter = Motion().userAcceleration;
    filter.LowPass(input, timestamp);

    Sample& slot = state.slots[0];
    slot.acceleration = {float(filter.value[0]), float(filter.value[1]), float(filter.value[2])};
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // The standard rotation matrix of a unit quaternion; SetMotionAttitude normalises the
    // attitudes that come through the poll. For 90 degrees about z, z and w are both about 0.7071,
    // so the first row is about 0, -1, 0 and the second 1, 0, 0.
    const double m[3][3] = {
        {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (x * z + y * w)},
        {2.0 * (x * y + z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - x * w)},
        {2.0 * (x * z - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (x * x + y * y)},
    };
    float* out = slot.matrix.m;
    for (int row = 0; row < 3; ++row)
    {
        // Rows lie four floats apart: element (1, 0) goes to index 4, and index 3 of each row is
        // padding.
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
    MotionModuleState& motion = Motion();
    State& state = motion.state;
    const double input[3] = {acceleration.x, acceleration.y, acceleration.z};
    motion.gravity.LowPass(input, timestamp);
    // The high pass removes the steady pull of gravity and leaves quick movement. It must run
    // before the smoothing below, which reads its output.
    motion.shake.HighPass(input, timestamp);
    motion.shakeSmoothing.LowPass(motion.shake.value, timestamp);

    const float gx = float(motion.gravity.value[0]), gy = float(motion.gravity.value[1]),
                gz = float(motion.gravity.value[2]);
    const float s = 1.0f / (gx * gx + gy * gy + gz * gz);
    // Builds three axes from the gravity estimate. (nx, ny, nz) points against gravity, (0, a, b)
    // is perpendicular to it with no x part, and (L, K, J) is the cross product of the second and
    // the first. A gravity of (0, 0, -1) gives n = (0, 0, 1), a = 1, b = 0 and L = 1, hence the
    // identity.
    const float nx = -gx * s, ny = -gy * s, nz = -gz * s;
    const float q = 1.0f / (ny * ny + nz * nz);
    const float a = nz * q, b = -ny * q;
    const float L = nz * a - ny * b, K = nx * b, J = -nx * a;

    Sample& slot = state.slots[0];
    slot.acceleration = {float(motion.shakeSmoothing.value[0]), float(motion.shakeSmoothing.value[1]),
                         float(motion.shakeSmoothing.value[2])};
    // While the gravity estimate is zero (or lies along x alone) the
    // orientation is undefined: the last good matrix stays.
    const float matrix[12] = {L, 0.0f, nx, 0.0f, K, a, ny, 0.0f, J, b, nz, 0.0f};
    // A division by zero above shows up as an infinity or NaN in the elements, so checking the
    // finished matrix covers both divisors.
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
    // Set even when the matrix was kept, since the acceleration in the slot is new.
    state.dataAvailable = 1;
}

void SetMotionDeviceMotionAvailable(bool available)
{
    // What the device has is known before the module starts: the answers
    // hold from now on, and MotLib_Init reads them again.
    MotionModuleState& motion = Motion();
    motion.deviceMotionAvailable = available;
    motion.state.gyroAvailable = available ? 1 : 0;
    motion.state.accelAvailable = 1;
}

void SetMotionAcceleration(float x, float y, float z)
{
    MotionModuleState& motion = Motion();
    motion.acceleration[0] = x;
    motion.acceleration[1] = y;
    motion.acceleration[2] = z;
    motion.haveAcceleration = true;
}

void SetMotionAttitude(float x, float y, float z, float w)
{
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    // Catches zero, NaN and infinite lengths; the previous attitude then stays in force. A valid
    // (0, 0, 0, 2) is stored as (0, 0, 0, 1).
    if (!(n > 0.0) || !std::isfinite(n))
        return;
    MotionModuleState& motion = Motion();
    motion.attitude = {x / n, y / n, z / n, w / n};
    motion.haveAttitude = true;
}

void PollMotion(double now)
{
    MotionModuleState& motion = Motion();
    State& state = motion.state;
    if (!state.running)
        return;
    // Counts from the last delivery, not from a fixed grid. With an interval of 0.1 and a delivery
    // at 5.00, a poll at 5.06 is skipped, one at 5.11 delivers, and the next is due from 5.21.
    if (state.delivered && now - state.lastDelivery < state.interval)
        return;
    if (state.fullMotion)
    {
        // Returns before the delivery is recorded, so a first attitude that arrives late is
        // delivered at the next poll without a further wait.
        if (!state.gyroAvailable || !motion.haveAttitude)
            return;
        const float attitude[4] = {float(motion.attitude.x), float(motion.attitude.y), float(motion.attitude.z),
                                   float(motion.attitude.w)};
        // The replayed device gives its attitude alone: no acceleration by
        // the user.
        HandleDeviceMotion(attitude, MotionVector{0.0f, 0.0f, 0.0f}, now);
    }
    else
    {
        if (!motion.haveAcceleration)
            return;
        HandleAccelerometer(
            MotionVector{float(motion.acceleration[0]), float(motion.acceleration[1]), float(motion.acceleration[2])},
            now);
    }
    state.delivered = true;
    state.lastDelivery = now;
}

void ResetMotionModule()
{
    // The last acceleration given stays, unread until the next.
    MotionModuleState& motion = Motion();
    // This also drops the cutoffs and the availability answers: after a reset, announce device
    // motion again and run MotLib_Init before starting.
    motion.state = State();
    motion.gravity = Filter();
    motion.shake = Filter();
    motion.shakeSmoothing = Filter();
    motion.userAcceleration = Filter();
    motion.deviceMotionAvailable = false;
    motion.haveAcceleration = false;
    motion.haveAttitude = false;
    motion.attitude = {0.0, 0.0, 0.0, 1.0};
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

// Goes straight to the handler: neither the running mode nor the interval is checked, and the
// poll's delivery time does not move.
void DeliverDeviceMotionSample(const float attitude[4], const MotionVector& userAcceleration, double timestamp)
{
    MotionLib::HandleDeviceMotion(attitude, userAcceleration, timestamp);
}

// Like the device motion call, this bypasses the poll's checks, but it still advances the gravity
// and shake filters.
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
