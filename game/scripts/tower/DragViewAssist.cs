using MirelEngine;

namespace Vexil
{
    // Looking round the tower with fingers while no block is worked: one
    // finger turns the camera and raises or lowers the look height, two
    // fingers pinch to zoom. It switches itself off the frame after the last
    // finger lifts; the play scripts switch it on again.
    public class DragViewAssist : MonoBehaviour
    {
        public const float kTurnPerUnit = 0.6f, kLiftPerUnit = -0.025f, kPinchUnitsPerDistance = 20f;

        public CameraOrbit orbit;
        public PointerInput pointer;
        public DeviceAttitudeReader attitude;
        public float screenScaleX = 1f, screenScaleY = 1f;
        public float pinchDistance;
        public bool pinching;
        public int previousFirstPointer = -1;
        public int firstPointer = -1, secondPointer = -1;

        public static ApplicationController App;

        void Start()
        {
            orbit = (CameraOrbit)GetComponent(typeof(CameraOrbit));
            attitude = (DeviceAttitudeReader)GetComponent(typeof(DeviceAttitudeReader));
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            if (field != null)
                pointer = (PointerInput)field.GetComponent(typeof(PointerInput));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            App = application != null ? (ApplicationController)application.GetComponent(typeof(ApplicationController))
                                      : null;
            pinching = false;
        }

        public void ResetPinch()
        {
            pinching = false;
        }

        public void Update()
        {
            if (pointer == null)
                return;
            int n = pointer.GetCount();
            previousFirstPointer = firstPointer;
            firstPointer = pointer.NextActiveSlot(-1);
            secondPointer = firstPointer >= 0 ? pointer.NextActiveSlot(firstPointer) : -1;
            if (n < 2 || secondPointer == -1)
                pinching = false;
            if (n == 2 && secondPointer >= 0)
            {
                if (BlockDragger.Dragged != null)
                    return;
                Vector3 d = pointer.GetPosition(secondPointer) - pointer.GetPosition(firstPointer);
                d.x *= screenScaleX;
                d.y *= screenScaleY;
                float length = d.length;
                if (!pinching)
                {
                    pinching = true;
                    pinchDistance = length;
                    AchievementTracker.Evaluate(67, 0);
                    return;
                }
                orbit.targetDistance = Mathf.Clamp(orbit.targetDistance + (pinchDistance - length) / kPinchUnitsPerDistance,
                                                   KeyboardCameraInput.kNearest, KeyboardCameraInput.kFarthest);
                orbit.distance = orbit.targetDistance;
                pinchDistance = length;
            }
            else if (n == 1 && firstPointer >= 0)
            {
                Vector3 m = pointer.GetFrameDelta(firstPointer);
                float turn = m.x * kTurnPerUnit * screenScaleX;
                float lift = m.y * kLiftPerUnit * screenScaleY;
                orbit.centre.y += lift;
                orbit.targetCentre.y += lift;
                if (attitude == null || !attitude.enabled)
                {
                    orbit.yaw += turn;
                    orbit.targetYaw += turn;
                }
            }
            else if (n == 0 && previousFirstPointer != -1)
            {
                if (pointer.WasReleased(previousFirstPointer))
                {
                    Vector3 m = pointer.GetFrameDelta(previousFirstPointer);
                    orbit.targetYaw += m.x * kTurnPerUnit;
                    orbit.targetCentre.y += m.y * kLiftPerUnit;
                }
                enabled = false;
            }
        }
    }
}
