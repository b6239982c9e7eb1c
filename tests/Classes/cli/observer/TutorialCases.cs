using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The first game's tutorial, in the play run with
    // VEXIL_OBSERVE=tutorial on a fresh profile: logs "tutorialStep" at every
    // step change (with the panel's and the finger's quads), holds the button
    // panel open for 30 frames in step 1 ("tutorialPaused": the step's clock
    // before and after), then plays the events the steps wait for: 68, 69
    // (back to step 3), 68, 16 with 69 on one page (step 5), 2, and 68, which
    // ends it ("tutorialDone": the profile's flags, the overlay gone) and quits.
    // With VEXIL_TUTORIAL_SHOT=1 it quits in step 1 instead, with its picture
    // shown, for a screenshot.
    public class TutorialCases
    {
        private GameplayController m_Gameplay;
        private int m_LastStep = -1;
        private int m_PanelFrames = -1;
        private float m_PausedStepTime;
        private bool m_Paused;
        private int m_Script;
        private int m_WaitUntil;
        private int m_EndFrame = -1;
        private HintOverlay m_Hint;
        private readonly bool m_ShotInStepOne = System.Environment.GetEnvironmentVariable("VEXIL_TUTORIAL_SHOT") == "1";
        private bool m_Quitting;
        // Each entry: the step it waits for, then the events of one frame.
        private static readonly int[][] kScript = {
            new[] { 3, 68 }, new[] { 4, 69 }, new[] { 3, 68 }, new[] { 4, 16, 69 }, new[] { 5, 2 }, new[] { 6, 68 },
        };

        public TutorialCases(GameplayController gameplay)
        {
            m_Gameplay = gameplay;
        }

        public void Frame(int frame)
        {
            if (m_EndFrame >= 0)
            {
                // The component goes at the end of the frame it finished in.
                if (frame == m_EndFrame + 2)
                {
                    TowerObserver.Log(new Json("tutorialDone").Add("frame", frame)
                                          .Add("flags", ProfileManager.profileFlags)
                                          .Add("tutorialDone", ProfileManager.GetFlag7())
                                          .Add("hintShown", m_Gameplay.IsHintShown())
                                          .Add("overlayLeft", GameObject.Find(HudSetup.kHudObject)
                                                                  .GetComponent(typeof(HintOverlay)) != null)
                                          .Add("quadsLeft", m_Hint.panelQuad != null || m_Hint.handQuad != null
                                                                || m_Hint.pressQuad != null));
                    Application.Quit();
                }
                return;
            }
            // Destroyed once finished (and then equal to null): its last step
            // is still known.
            HintOverlay hint = GameplayController.Hint;
            if (hint == null)
                hint = m_Hint;
            if (ReferenceEquals(hint, null))
                return;
            m_Hint = hint;
            if (hint.step != m_LastStep)
            {
                m_LastStep = hint.step;
                Json line = new Json("tutorialStep").Add("frame", frame).Add("step", hint.step)
                                .Add("running", hint.running).Add("state", GameplayController.State);
                if (hint.panelQuad != null)
                {
                    Vector3 at = hint.panelQuad.gameObject.transform.position;
                    line.Add("panel", new float[] { at.x, at.y, at.z })
                        .Add("panelWidth", hint.panelQuad.guiTexture.pixelInset.width);
                }
                TowerObserver.Log(line.Add("finger", hint.handQuad != null));
                if (hint.step == 0)
                {
                    m_EndFrame = frame;
                    return;
                }
            }
            if (hint.step == 1 && !m_Paused && GameplayController.State == 5 && hint.stepTime > 0.2f)
            {
                // The button panel stops the step's clock and hides the picture.
                m_Paused = true;
                m_Gameplay.OpenButtonPanel();
                m_PanelFrames = 0;
                m_PausedStepTime = hint.stepTime;
                return;
            }
            if (m_PanelFrames >= 0)
            {
                if (++m_PanelFrames < 30)
                    return;
                TowerObserver.Log(new Json("tutorialPaused").Add("frame", frame).Add("before", m_PausedStepTime)
                                      .Add("after", hint.stepTime)
                                      .Add("panelShown", hint.panelQuad != null && hint.panelQuad.gameObject.active));
                m_Gameplay.CloseButtonPanel();
                m_PanelFrames = -1;
                return;
            }
            // For a screenshot of step 1's picture: quit while it shows.
            if (m_ShotInStepOne && m_Paused && hint.step == 1 && hint.stepTime > 0.5f && !m_Quitting)
            {
                m_Quitting = true;
                Application.Quit();
            }
            // One scripted frame of events once the step waited for is on,
            // then a frame's pause so that the step can read them.
            if (m_Script < kScript.Length && hint.step == kScript[m_Script][0] && frame >= m_WaitUntil)
            {
                for (int i = 1; i < kScript[m_Script].Length; ++i)
                    AchievementTracker.Evaluate(kScript[m_Script][i], 0);
                ++m_Script;
                m_WaitUntil = frame + 3;
            }
        }
    }
}
