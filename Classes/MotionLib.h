#pragma once

// The motion module: the MotLib_ entry points that give the scripts the
// device's orientation and its filtered acceleration, in one of two modes:
// device motion (the attitude relative to a reference the scripts can
// reset) or the accelerometer alone (an orientation built from a low-pass
// estimate of gravity). Each sample fills result slot 0 with an acceleration
// and a 4 x 4 matrix.
//
// A desktop has no motion sensors: the shell hands the module the engine's
// accelerometer readings and the replayed device attitude, and polls it once
// a frame; it delivers a sample whenever the update interval has passed.

namespace Mirel
{

struct MotionVector
{
    float x, y, z;
};
struct MotionMatrix
{
    float m[16];
};

// Enters the 12 MotLib_ functions among the native entry points.
void RegisterMotionEntryPoints();

// What the device has: the accelerometer always; device motion only where
// an attitude source exists (a replay with attitude lines). Read by
// MotLib_Init.
void SetMotionDeviceMotionAvailable(bool available);
// The latest readings, which hold until the next.
void SetMotionAcceleration(float x, float y, float z);
// A unit quaternion (x, y, z, w); other lengths are normalised, a zero one
// is ignored.
void SetMotionAttitude(float x, float y, float z, float w);
// Delivers a sample of the running mode when its interval has passed (and,
// for device motion, once an attitude is known). `now` in seconds.
void PollMotion(double now);

// The motion manager's sample handlers, as the poll calls them.
void DeliverDeviceMotionSample(const float attitude[4], const MotionVector& userAcceleration, double timestamp);
void DeliverAccelerometerSample(const MotionVector& acceleration, double timestamp);

// Back to the state before the first MotLib_Init: filters cleared, no
// readings, no device motion.
void ResetMotionModule();

} // namespace Mirel
