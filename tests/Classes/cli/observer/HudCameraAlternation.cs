using System;
using System.Collections.Generic;
using System.Globalization;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The HUD's share of the frame measured inside one run: the HUD camera
    // is switched on and off every other frame (its scripts run either way)
    // and each frame's time, from one Update to the next, is counted for the
    // state the camera drew in. Both halves meet the same machine load, so
    // their ratio holds on a busy machine where separate runs wander. At the
    // quit: the median frame of each half and their ratio.
    public class HudCameraAlternation
    {
        // Frames left out at the start: the level settles, the GL compiles.
        private const int kWarmUpFrames = 30;
        private readonly System.Diagnostics.Stopwatch m_Clock = System.Diagnostics.Stopwatch.StartNew();
        private readonly List<double> m_On = new List<double>();
        private readonly List<double> m_Off = new List<double>();
        private Camera m_Camera;
        private double m_Last = -1;
        private bool m_LastOn;

        public void Frame(int frame)
        {
            if (m_Camera == null)
            {
                GameObject hud = GameObject.Find(HudSetup.kHudObject);
                m_Camera = hud != null ? (Camera)hud.GetComponent(typeof(Camera)) : null;
                if (m_Camera == null)
                    return;
            }
            double now = m_Clock.Elapsed.TotalMilliseconds;
            if (m_Last >= 0 && frame > kWarmUpFrames)
                (m_LastOn ? m_On : m_Off).Add(now - m_Last);
            m_Last = now;
            m_LastOn = frame % 2 == 0;
            m_Camera.enabled = m_LastOn;
        }

        public void LogResult()
        {
            if (m_On.Count == 0 || m_Off.Count == 0)
            {
                Debug.Log("HUD camera alternation: no frames timed");
                return;
            }
            double on = Median(m_On), off = Median(m_Off);
            Debug.Log(string.Format(CultureInfo.InvariantCulture,
                                   "HUD camera alternation over {0} frames: on median {1:F3} ms, off median {2:F3} ms, " +
                                       "on / off {3:F3}",
                                   m_On.Count + m_Off.Count, on, off, on / off));
        }

        private static double Median(List<double> values)
        {
            List<double> sorted = new List<double>(values);
            sorted.Sort();
            int n = sorted.Count;
            return n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
        }
    }
}
