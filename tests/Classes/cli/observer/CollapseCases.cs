using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // Scripted collapses in a play run (VEXIL_COLLAPSE), each on a fresh
    // game: the observer knocks bodies once play has begun (frame 60 of a
    // pushing state) and logs what the stability watch, the tilt and the
    // ground make of it:
    //   "top"    the sweep's cases first ("sweep": the wobble after the
    //            first step of a sweep, the layers one sweep visits; the
    //            frictions of a block tipped by 15 degrees and back at 10),
    //            then a top block is knocked off along its length; when the
    //            game tilts, a second top block is knocked off the other way
    //   "held"   the knocked top block is the picker's selection
    //   "upper"  layers 10 to 17 moved 2 units sideways off layer 9
    //   "knock"  after the first booked turn, layers 10 to 17 are thrown
    //            sideways (the end-to-end run)
    //   "impact" blocks dropped onto the ground: one of the bottom layer,
    //            one of layer 1 while pushing, one more during Results
    //            ("impact": the knocks played, the contact lines drawn)
    //   "fall"   a top block knocked off; the player quits with Results
    //   "quiet"  nothing is touched; the player quits after
    //            VEXIL_FEEL_SECONDS of play ("quiet": the seconds, the state)
    // Every frame in which the game enters Tilting it logs "tilt" (the aim,
    // the knocked block's position); it logs "gravity" on the first frames
    // of the tilt, "gameOver" with the results the game recorded, and
    // "fallen": where blocks lying on the ground beyond the plinth show on
    // the screen. VEXIL_QUIT_INTO_COLLAPSE S quits S seconds after the tower
    // began to fall (the screenshot's frame).
    public class CollapseCases
    {
        private readonly string m_Scene;
        private readonly GameplayController m_Gameplay;
        private readonly TowerBuilder m_Builder;
        private readonly TowerBlock m_TowerBlock;
        private readonly TiltGravity m_Tilt;
        private readonly float m_QuitAfter = -1f;
        private int m_PushingFrames;
        private int m_State = -1;
        private int m_Booked;
        private bool m_Knocked;
        private BlockRecord m_First, m_Second;
        private int m_FallFrame = -1;
        private int m_Tilts;
        private int m_ElapsedFrame = -1;
        private int m_SleepFrame = -1;
        private Vector3[] m_SleepPoses;
        private int m_ImpactFrame = -1;
        private int m_ResultsFrame = -1;
        private float m_PlaySeconds;
        private readonly float m_QuietSeconds = 120f;

        public const int kKnockFrame = 60;

        public CollapseCases(GameObject gameplay, TowerBuilder builder, string scene)
        {
            m_Scene = scene;
            m_Builder = builder;
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            m_TowerBlock = (TowerBlock)gameplay.GetComponent(typeof(TowerBlock));
            m_Tilt = (TiltGravity)gameplay.GetComponent(typeof(TiltGravity));
            string seconds = Environment.GetEnvironmentVariable("VEXIL_FEEL_SECONDS");
            if (!string.IsNullOrEmpty(seconds))
                m_QuietSeconds = float.Parse(seconds, CultureInfo.InvariantCulture);
            string quit = Environment.GetEnvironmentVariable("VEXIL_QUIT_INTO_COLLAPSE");
            if (!string.IsNullOrEmpty(quit))
                m_QuitAfter = float.Parse(quit, CultureInfo.InvariantCulture);
        }

        public void Frame(int frame)
        {
            int state = GameplayController.State;
            int last = m_State;
            m_State = state;
            if (last == GameplayController.kPlacing && state == GameplayController.kPushing)
                ++m_Booked;
            if (state == GameplayController.kPushing)
                ++m_PushingFrames;
            if (!m_Knocked && m_Scene != "quiet" && m_PushingFrames == kKnockFrame && (m_Scene != "knock" || m_Booked > 0))
                Knock(frame);
            if (state == GameplayController.kTilting && last != GameplayController.kTilting)
                Tilted(frame);
            if ((state == GameplayController.kTilting || state == GameplayController.kCollapsing) && m_FallFrame < 0)
                m_FallFrame = frame;
            if (m_FallFrame >= 0 && frame - m_FallFrame < 3 && state == GameplayController.kTilting)
            {
                Vector3 g = Physics.gravity;
                TowerObserver.Log(new Json("gravity").Add("frame", frame).Add("tiltFrame", frame - m_FallFrame)
                                      .Add("gravity", new float[] { g.x, g.y, g.z })
                                      .Add("targetYaw", GameplayController.Orbit.targetYaw)
                                      .Add("yawStep", m_Tilt.yawStep));
            }
            if (m_ElapsedFrame >= 0 && frame - m_ElapsedFrame <= 2)
                TowerObserver.Log(new Json("elapsed").Add("frame", frame - m_ElapsedFrame).Add("state", state)
                                      .Add("elapsed", m_Tilt.elapsed));
            if (m_ImpactFrame >= 0)
                Impacts(frame, state, last);
            if (m_Scene == "fall" && state == GameplayController.kResults)
                Application.Quit();
            if (m_Scene == "quiet" && m_PushingFrames > 0)
            {
                m_PlaySeconds += Time.deltaTime;
                if (m_PlaySeconds >= m_QuietSeconds)
                {
                    TowerObserver.Log(new Json("quiet").Add("frame", frame).Add("seconds", m_PlaySeconds)
                                          .Add("state", state));
                    Application.Quit();
                }
            }
            if (m_SleepFrame >= 0 && frame - m_SleepFrame == 30)
                LogWoken(frame);
            if (state == GameplayController.kResults && last != GameplayController.kResults)
            {
                ApplicationController app = GameplayController.AppControl;
                TowerObserver.Log(new Json("gameOver").Add("frame", frame).Add("finalTopLayer", app.GetResultCountA())
                                      .Add("finalTime", app.GetResultValueA()).Add("top", m_Builder.layerCount));
            }
            if (m_QuitAfter >= 0f && m_FallFrame >= 0 && frame - m_FallFrame == (int)(m_QuitAfter * 60f))
            {
                LogFallen(frame);
                Application.Quit();
            }
        }

        private void Knock(int frame)
        {
            m_Knocked = true;
            // The observer knocks separate blocks: the layer bodies and fused
            // runs give their blocks back first.
            m_TowerBlock.ReleaseAll();
            m_TowerBlock.ReleaseEveryLayer();
            LayerRecord top = m_Builder.layers[17];
            if (m_Scene == "top")
            {
                SweepCases(frame);
                m_First = top.blocks[0];
                Throw(m_First, 1f);
            }
            else if (m_Scene == "fall")
            {
                m_First = top.blocks[0];
                Throw(m_First, 1f);
            }
            else if (m_Scene == "held")
            {
                m_First = top.blocks[0];
                GameplayController.Picker.Select(m_First);
                Throw(m_First, 1f);
            }
            else if (m_Scene == "upper")
            {
                TowerBuilder.balanceCursor = 0;
                for (int j = 10; j <= 17; ++j)
                    for (int k = 0; k < m_Builder.layers[j].blockCount; ++k)
                    {
                        Rigidbody body = m_Builder.layers[j].blocks[k].gameObject.rigidbody;
                        Vector3 p = body.position + new Vector3(2f, 0f, 0f);
                        body.position = p;
                        body.transform.position = p;
                    }
            }
            else if (m_Scene == "tilt")
                TiltCases(frame);
            else if (m_Scene == "sleep")
                Sleep(frame);
            else if (m_Scene == "impact")
                m_ImpactFrame = frame;
            else if (m_Scene == "knock")
            {
                for (int j = 10; j <= 17; ++j)
                    for (int k = 0; k < m_Builder.layers[j].blockCount; ++k)
                        m_Builder.layers[j].blocks[k].gameObject.rigidbody.velocity =
                            new Vector3(4f + 0.4f * (j - 10), 0f, 1f);
            }
            TowerObserver.Log(new Json("knocked").Add("frame", frame).Add("scene", m_Scene)
                                  .Add("state", GameplayController.State));
        }

        // Along the block's length (its x axis), fast enough to leave the
        // tower before it tips.
        private static void Throw(BlockRecord block, float sign)
        {
            Transform t = block.gameObject.transform;
            block.gameObject.rigidbody.velocity = t.TransformDirection(new Vector3(6f * sign, 0f, 0f));
        }

        private void Tilted(int frame)
        {
            ++m_Tilts;
            Vector3 d = m_Tilt.tiltDirection;
            Json line = new Json("tilt").Add("frame", frame).Add("count", m_Tilts)
                            .Add("direction", new float[] { d.x, d.y, d.z }).Add("active", m_Tilt.tiltActive)
                            .Add("layer", m_Tilt.tiltLayer).Add("previous", GameplayController.PreviousState);
            if (m_First != null)
            {
                Vector3 p = m_First.gameObject.rigidbody.position;
                line.Add("block", new float[] { p.x, p.y, p.z });
            }
            TowerObserver.Log(line);
            if (m_Scene == "top" && m_Second == null)
            {
                m_Second = m_Builder.layers[17].blocks[m_Builder.layers[17].blockCount - 1];
                Throw(m_Second, -1f);
            }
        }

        // The sweep on the standing tower: the first step of a sweep takes a
        // tenth off the wobble (no tilt grows: every layer's last tilt is
        // set high), and one sweep visits 17 down to 1; then a block tipped
        // by 15 degrees slides without friction, and at 10 degrees grips again.
        private void SweepCases(int frame)
        {
            float[] saved = new float[m_Builder.layers.Length];
            for (int j = 0; j < saved.Length; ++j)
            {
                saved[j] = m_Builder.layers[j].lastTilt;
                m_Builder.layers[j].lastTilt = 10f;
            }
            float wobble = m_Builder.wobble;
            m_Builder.wobble = 0.6f;
            TowerBuilder.balanceCursor = 0;
            m_Builder.BalanceStep(null);
            float first = m_Builder.wobble;
            int[] visited = new int[20];
            int n = 0;
            visited[n++] = TowerBuilder.balanceCursor;
            while (n < visited.Length)
            {
                m_Builder.BalanceStep(null);
                visited[n++] = TowerBuilder.balanceCursor;
                if (TowerBuilder.balanceCursor == m_Builder.layerCount - 1 && n > 2)
                    break;
            }
            int[] sweep = new int[n];
            Array.Copy(visited, sweep, n);
            for (int j = 0; j < saved.Length; ++j)
                m_Builder.layers[j].lastTilt = saved[j];
            m_Builder.wobble = wobble;

            LayerRecord layer = m_Builder.layers[5];
            BlockRecord block = layer.blocks[1];
            Transform t = block.gameObject.transform;
            Quaternion rotation = t.rotation;
            PhysicMaterial material = block.gameObject.collider.material;
            t.rotation = rotation * Quaternion.FromEulerDegrees(15f, 0f, 0f);
            m_Builder.UpdateLooseLayer(layer);
            float[] tipped = { material.staticFriction, material.dynamicFriction, block.gameObject.rigidbody.drag };
            t.rotation = rotation * Quaternion.FromEulerDegrees(10f, 0f, 0f);
            m_Builder.UpdateLooseLayer(layer);
            float[] back = { material.staticFriction, material.dynamicFriction };
            t.rotation = rotation;
            float[] expected = { TowerBuilder.staticFrictionTable[block.frictionClass] * TowerBuilder.kClassScale,
                                 TowerBuilder.dynamicFrictionTable[block.frictionClass] * TowerBuilder.kClassScale };
            TowerObserver.Log(new Json("sweep").Add("frame", frame).Add("wobbleAfterFirstStep", first)
                                  .Add("visited", sweep).Add("layerCount", m_Builder.layerCount)
                                  .Add("tipped", tipped).Add("back", back).Add("classFrictions", expected)
                                  .Add("state", GameplayController.State));
        }

        private static float[] Of(Vector3 v)
        {
            return new float[] { v.x, v.y, v.z };
        }

        // Blocks dropped onto the ground beside the tower (from low enough
        // not to count as falling): one of the bottom
        // layer (silent, play goes on), one of layer 1 while pushing (the
        // game collapses), and one more of layer 1 during Results (a sound only).
        private void Impacts(int frame, int state, int last)
        {
            GameAudio audio =
                (GameAudio)GameObject.Find(TowerBuilder.kApplicationObject).GetComponent(typeof(GameAudio));
            int since = frame - m_ImpactFrame;
            if (since == 0)
                Drop(m_Builder.layers[0].blocks[0], new Vector3(6f, 0.5f, -6f));
            if (since == 0 || since == 40)
                LogImpact("impact", frame, state, audio);
            if (since == 40)
                Drop(m_Builder.layers[1].blocks[0], new Vector3(-6f, 0.5f, 6f));
            if (since == 80)
                LogImpact("impact", frame, state, audio);
            if (state == GameplayController.kResults && last != GameplayController.kResults)
            {
                m_ResultsFrame = frame;
                LogImpact("impact", frame, state, audio);
                Drop(m_Builder.layers[1].blocks[1], new Vector3(6f, 0.5f, 6f));
            }
            if (m_ResultsFrame >= 0 && frame - m_ResultsFrame == 40)
                LogImpact("impact", frame, state, audio);
        }

        private static void Drop(BlockRecord block, Vector3 at)
        {
            Rigidbody body = block.gameObject.rigidbody;
            body.position = at;
            body.transform.position = at;
            body.velocity = Vector3.zero;
            body.WakeUp();
        }

        private void LogImpact(string kind, int frame, int state, GameAudio audio)
        {
            ContactDebugDrawer drawer =
                (ContactDebugDrawer)GameObject.Find("Ground").GetComponent(typeof(ContactDebugDrawer));
            Vector3 p = drawer.lastPoint, n = drawer.lastNormalEnd;
            TowerObserver.Log(new Json(kind).Add("frame", frame - m_ImpactFrame).Add("state", state)
                                  .Add("plays", GameAudio.overlappingPlays).Add("soundPlays", GameAudio.soundPlays)
                                  .Add("clip", GameAudio.lastOverlappingClip).Add("volume", GameAudio.lastOverlappingVolume)
                                  .Add("lines", ContactDebugDrawer.linesDrawn).Add("lastContacts", drawer.lastContacts)
                                  .Add("lastLines", drawer.lastLines).Add("lastPoint", Of(p)).Add("lastNormalEnd", Of(n)));
        }

        // The tilt's numbers, each from normal gravity and the camera as play left it.
        private void TiltCases(int frame)
        {
            CameraOrbit orbit = GameplayController.Orbit;
            Json line = new Json("tiltCases").Add("frame", frame);
            Vector3[] directions = { new Vector3(1f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(3f, 0f, 4f),
                                     Vector3.zero };
            bool[] pushes = { false, true, true, true };
            int[] layers = { 9, 10, 9, -1 };
            for (int i = 0; i < directions.Length; ++i)
            {
                Physics.gravity = new Vector3(0f, -9.81f, 0f);
                m_Tilt.SetTiltDirection(directions[i]);
                m_Tilt.SetTiltActive(pushes[i]);
                m_Tilt.SetTiltLayer(layers[i]);
                Vector3 stored = m_Tilt.tiltDirection;
                m_Tilt.BeginTilt();
                Vector3 begun = Physics.gravity;
                Vector3 pivot = orbit.targetCentre, look = orbit.targetAnchor;
                float heading = m_Tilt.tiltHeading * 180f / TiltGravity.kHalfTurn;
                float yaw = orbit.targetYaw;
                m_Tilt.UpdateTilt();
                line.Add("stored" + i, Of(stored)).Add("begun" + i, Of(begun)).Add("updated" + i, Of(Physics.gravity))
                    .Add("pivot" + i, Of(pivot)).Add("look" + i, Of(look)).Add("heading" + i, heading)
                    .Add("yaw" + i, yaw);
            }
            // The nearer candidate, and the turn's direction; a zero turn counts as -1.
            float a = 90f * 3.14159265f / TiltGravity.kHalfTurn;
            float[] currents = { 200f, 330f, a + 135f };
            float[] chosen = new float[3], steps = new float[3];
            for (int i = 0; i < 3; ++i)
            {
                orbit.yaw = currents[i];
                m_Tilt.AlignCameraToTilt(a);
                chosen[i] = orbit.targetYaw;
                steps[i] = m_Tilt.yawStep;
            }
            // Neither an unsettled camera nor mode 3 turns the target.
            orbit.targetYaw = orbit.yaw + 90f;
            float before = orbit.targetYaw;
            m_Tilt.UpdateTilt();
            bool unsettledKept = orbit.targetYaw == before;
            int mode = orbit.mode;
            orbit.SnapToTargets();
            orbit.pitch = orbit.targetPitch;
            orbit.anchor = orbit.targetAnchor;
            orbit.mode = 3;
            before = orbit.targetYaw;
            m_Tilt.UpdateTilt();
            bool modeKept = orbit.targetYaw == before;
            orbit.mode = mode;
            before = orbit.targetYaw;
            m_Tilt.UpdateTilt();
            float settledStep = orbit.targetYaw - before;
            line.Add("candidateHeading", a).Add("chosen", chosen).Add("steps", steps)
                .Add("unsettledKept", unsettledKept).Add("mode3Kept", modeKept).Add("settledStep", settledStep);
            TowerObserver.Log(line);

            // The controller's tilt: elapsed reaching exactly 8 keeps Tilting.
            Physics.gravity = new Vector3(0f, -9.81f, 0f);
            m_Tilt.SetTiltDirection(Vector3.zero);
            m_Tilt.SetTiltActive(false);
            m_Gameplay.EnterTilting();
            float dt = Time.deltaTime;
            float e = 8f - dt;
            for (int k = 0; k < 8 && e + dt != 8f; ++k)
                e = e + dt < 8f ? e + 1e-6f : e - 1e-6f;
            m_Tilt.elapsed = e;
            m_ElapsedFrame = frame;
        }

        // The tower quiet and asleep, then the tilt's gravity, pushed
        // sideways: 30 frames later the blocks must have moved.
        private void Sleep(int frame)
        {
            m_SleepPoses = new Vector3[m_Builder.blockRecords.Length];
            int asleep = 0;
            for (int i = 0; i < m_SleepPoses.Length; ++i)
            {
                Rigidbody body = m_Builder.blockRecords[i].gameObject.rigidbody;
                body.Sleep();
                if (body.IsSleeping())
                    ++asleep;
                m_SleepPoses[i] = body.position;
            }
            m_Tilt.SetTiltDirection(new Vector3(1f, 0f, 0f));
            m_Tilt.SetTiltActive(true);
            m_Tilt.SetTiltLayer(9);
            m_Gameplay.EnterTilting();
            m_SleepFrame = frame;
            TowerObserver.Log(new Json("asleep").Add("frame", frame).Add("count", asleep));
        }

        private void LogWoken(int frame)
        {
            int moved = 0;
            bool finite = true;
            for (int i = 0; i < m_SleepPoses.Length; ++i)
            {
                Vector3 p = m_Builder.blockRecords[i].gameObject.rigidbody.position;
                if ((p - m_SleepPoses[i]).length > 0.1f)
                    ++moved;
                finite &= !float.IsNaN(p.x) && !float.IsNaN(p.y) && !float.IsNaN(p.z);
            }
            TowerObserver.Log(new Json("woken").Add("frame", frame).Add("moved", moved).Add("finite", finite));
        }

        // Blocks lying on the ground beyond the plinth (3 units from the
        // tower's axis), with where their middles show on the screen.
        private void LogFallen(int frame)
        {
            System.Collections.Generic.List<float> points = new System.Collections.Generic.List<float>();
            foreach (BlockRecord b in m_Builder.blockRecords)
            {
                Vector3 p = b.gameObject.transform.position;
                if (p.y > 1f || (Mathf.Abs(p.x) < 3.5f && Mathf.Abs(p.z) < 3.5f))
                    continue;
                Vector3 s = Camera.main.WorldToScreenPoint(p);
                if (s.z > 0f)
                    points.AddRange(new float[] { s.x, s.y });
            }
            TowerObserver.Log(new Json("fallen").Add("frame", frame).Add("state", GameplayController.State)
                                  .Add("sinceFall", frame - m_FallFrame).Add("points", points.ToArray()));
        }
    }
}
