using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The tower height marker in a classic game (VEXIL_MARKER 1 in a play
    // run): on the 10th frame of Ready it logs the camera's target distance
    // (the marker's start must leave the camera alone: "markerStart"); at
    // frame 60 of pushing it shows the marker for 18 layers and hides it at
    // once ("markerTargets": the camera's targets before, while shown and
    // after), then shows it again for 40 frames, logging every frame the
    // label (its text and screen fraction) and where the bar's middle
    // shows on the screen ("marker"); then the player quits (the
    // screenshot shows the bar).
    public class MarkerCases
    {
        private readonly GameplayController m_Gameplay;
        private int m_ReadyFrames, m_PushingFrames;
        private TowerHeightMarker m_Marker;
        private int m_ShowFrame = -1;

        public const int kShowFrame = 60, kShownFrames = 40;

        public MarkerCases(GameObject gameplay)
        {
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
        }

        private static float[] Targets(CameraOrbit orbit)
        {
            Vector3 c = orbit.targetCentre, a = orbit.targetAnchor;
            return new float[] { c.x, c.y, c.z, a.x, a.y, a.z, orbit.targetPitch, orbit.targetDistance,
                                 orbit.targetYaw };
        }

        public void Frame(int frame)
        {
            int state = GameplayController.State;
            CameraOrbit orbit = GameplayController.Orbit;
            if (state == GameplayController.kReady && ++m_ReadyFrames == 10)
            {
                m_Marker = (TowerHeightMarker)m_Gameplay.GetComponent(typeof(TowerHeightMarker));
                TowerObserver.Log(new Json("markerStart").Add("frame", frame).Add("present", m_Marker != null)
                                      .Add("enabled", m_Marker != null && m_Marker.enabled)
                                      .Add("targetDistance", orbit.targetDistance));
            }
            if (state == GameplayController.kPushing && ++m_PushingFrames == kShowFrame && m_Marker != null)
            {
                float[] before = Targets(orbit);
                m_Marker.Show(18, "Best");
                float[] shown = Targets(orbit);
                m_Marker.Hide();
                float[] after = Targets(orbit);
                TowerObserver.Log(new Json("markerTargets").Add("frame", frame).Add("before", before)
                                      .Add("shown", shown).Add("after", after).Add("enabled", m_Marker.enabled));
                m_Marker.Show(18, "Best");
                m_ShowFrame = frame;
            }
            if (m_ShowFrame < 0 || frame == m_ShowFrame)
                return;
            Vector3 middle = m_Marker.markerMatrix.MultiplyPoint(new Vector3(-0.5f, 0.29f * m_Marker.shownLayers, 0f));
            Vector3 screen = Camera.main.WorldToScreenPoint(middle);
            Vector3 at = m_Marker.label.gameObject.transform.position;
            TowerObserver.Log(new Json("marker").Add("frame", frame - m_ShowFrame).Add("shown", m_Marker.shownLayers)
                                  .Add("text", m_Marker.label.guiText.text).Add("anchor", m_Marker.label.guiText.anchor)
                                  .Add("label", new float[] { at.x, at.y })
                                  .Add("labelActive", m_Marker.label.gameObject.active)
                                  .Add("enabled", m_Marker.enabled).Add("barMiddle", new float[] { screen.x, screen.y }));
            if (frame - m_ShowFrame == kShownFrames)
                Application.Quit();
        }
    }
}
