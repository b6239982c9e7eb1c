using System;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;
using Object = MirelEngine.Object;

namespace VexilTests
{
    // Cases of the play scripts on the built tower, each logged as one line
    // for the player test to compare: the pointer table frame by frame, the
    // camera orbit's and the gestures' numbers, the device attitude, the
    // slide sound's volume and the picker's grab sides.
    public static class PlayCases
    {
        private static void Log(Json line)
        {
            TowerObserver.Log(line);
        }

        public static void Run(GameObject host, TowerBuilder builder)
        {
            Pointers(host);
            Camera(host);
            Attitude(host, builder);
            SlideSound(host);
            GrabSides(builder);
            Clock(host);
            Watcher(builder);
            Carry(builder);
            Probe(builder);
        }

        // ---- the placer's probe ----

        // With two blocks on the layer being filled (two of layer 17's,
        // lent for the case), the placer probes under the first spot beside
        // the block nearest the centre. An untagged collider in the probe
        // layer there counts as a miss: the block stays on the first side.
        private static void Probe(TowerBuilder builder)
        {
            GameObject playField = GameObject.Find(BlockPicker.kPlayFieldObject);
            BlockPlacer placer = (BlockPlacer)playField.GetComponent(typeof(BlockPlacer));
            LayerRecord top = builder.layers[17];
            LayerRecord building = builder.buildingLayer;
            building.blocks[0] = top.blocks[0];
            building.blocks[1] = top.blocks[2];
            building.blockCount = 2;
            BlockRecord reference = builder.BlockNearestLayerCentre(building, top);
            Transform r = reference.gameObject.transform;
            Matrix4x4 m = r.localToWorldMatrix;
            Vector3 forward = new Vector3(m[0, 2], m[1, 2], m[2, 2]);
            Vector3 firstSide = new Vector3(r.position.x, 0f, r.position.z) - forward * 1.1f;
            float y = builder.CentreBlock(top).gameObject.transform.TransformPoint(new Vector3(0f, 2.5f, 0f)).y;

            GameObject untagged = new GameObject("UntaggedProbeTarget");
            untagged.layer = 8;
            BoxCollider box = (BoxCollider)untagged.AddComponent(typeof(BoxCollider));
            box.size = new Vector3(0.4f, 0.4f, 0.4f);
            untagged.transform.position = new Vector3(firstSide.x, y - 1f, firstSide.z);

            BlockRecord block = builder.layers[5].blocks[1];
            Transform t = block.gameObject.transform;
            Rigidbody body = block.gameObject.rigidbody;
            Vector3 savedPosition = t.position;
            Quaternion savedRotation = t.rotation;
            placer.placedBlock = block;
            bool threw = false;
            try
            {
                placer.PlaceOnTop();
            }
            catch (System.Exception)
            {
                threw = true;
            }
            Vector3 p = t.position;
            float off = new Vector3(p.x - firstSide.x, 0f, p.z - firstSide.z).length;
            Log(new Json("probe").Add("threw", threw).Add("offFirstSide", off).Add("height", p.y - y));

            Object.Destroy(untagged);
            building.blocks[0] = null;
            building.blocks[1] = null;
            building.blockCount = 0;
            placer.placedBlock = null;
            placer.state = 0;
            placer.previousState = 0;
            t.position = savedPosition;
            t.rotation = savedRotation;
            body.position = savedPosition;
            body.rotation = savedRotation;
            body.useGravity = true;
        }

        // ---- pointer table ----

        private struct T
        {
            public int finger, phase;
            public float x, y;
        }

        private static T Began(int f, float x, float y) { return new T { finger = f, phase = 0, x = x, y = y }; }
        private static T Moved(int f, float x, float y) { return new T { finger = f, phase = 1, x = x, y = y }; }
        private static T Still(int f, float x, float y) { return new T { finger = f, phase = 2, x = x, y = y }; }
        private static T Ended(int f, float x, float y) { return new T { finger = f, phase = 3, x = x, y = y }; }
        private static T Cancelled(int f) { return new T { finger = f, phase = 4 }; }
        private static T Unknown(int f) { return new T { finger = f, phase = 9 }; }

        private static readonly int[] s_Fingers = new int[16];
        private static readonly int[] s_Phases = new int[16];
        private static readonly Vector3[] s_Positions = new Vector3[16];

        private static void Frame(PointerInput p, string name, int frame, params T[] touches)
        {
            for (int i = 0; i < touches.Length; ++i)
            {
                s_Fingers[i] = touches[i].finger;
                s_Phases[i] = touches[i].phase;
                s_Positions[i] = new Vector3(touches[i].x, touches[i].y, 0f);
            }
            p.ApplyTouches(s_Fingers, s_Phases, s_Positions, touches.Length);
            LogTable(p, name, frame);
        }

        private static void LogTable(PointerInput p, string name, int frame)
        {
            int[] slot0 = { (int)p.GetPosition(0).x, (int)p.GetPosition(0).y };
            int[] slot1 = { (int)p.GetPosition(1).x, (int)p.GetPosition(1).y };
            Log(new Json("pointer").Add("case", name).Add("frame", frame).Add("count", p.GetCount())
                    .Add("held", p.heldMask).Add("pressed", p.pressedMask).Add("released", p.releasedMask)
                    .Add("slot0", slot0).Add("slot1", slot1).Add("delta0", (int)p.GetFrameDelta(0).x)
                    .Add("offset0", (int)p.GetDragOffset(0).x));
        }

        private static PointerInput FreshPointer(GameObject host)
        {
            PointerInput p = (PointerInput)host.AddComponent(typeof(PointerInput));
            p.Allocate();
            return p;
        }

        private static void Pointers(GameObject host)
        {
            PointerInput p = FreshPointer(host);
            Frame(p, "tap", 1, Began(5, 10, 20));
            Frame(p, "tap", 2, Ended(5, 10, 20));
            Frame(p, "tap", 3);

            Frame(p, "drag", 1, Began(1, 100, 50));
            Frame(p, "drag", 2, Moved(1, 110, 50));
            Frame(p, "drag", 3, Still(1, 110, 50));
            Frame(p, "drag", 4, Moved(1, 130, 50));
            Frame(p, "drag", 5, Ended(1, 135, 50));

            p.ResetPointers();
            Frame(p, "cancel", 1, Began(1, 10, 10), Began(2, 50, 50));
            Frame(p, "cancel", 2, Moved(1, 12, 10), Cancelled(2));
            Frame(p, "cancel", 3, Moved(1, 14, 10));

            p.ResetPointers();
            T[] eleven = new T[11];
            for (int i = 0; i < 11; ++i)
                eleven[i] = Began(i, 10 * i, 0);
            Frame(p, "eleven", 1, eleven);
            p.ResetPointers();

            // The first finger ends and a new one begins later in the same
            // frame's list: it takes the freed slot 0. Begun earlier in the
            // list, a new finger cannot.
            Frame(p, "reuse", 1, Began(1, 10, 10), Began(2, 20, 20));
            Frame(p, "reuse", 2, Ended(1, 10, 10), Still(2, 20, 20), Began(3, 30, 30));
            p.ResetPointers();
            Frame(p, "no reuse", 1, Began(1, 10, 10), Began(2, 20, 20));
            Frame(p, "no reuse", 2, Began(3, 30, 30), Ended(1, 10, 10), Still(2, 20, 20));
            p.ResetPointers();

            // Fingers bound by their identifier: two fingers that cross keep their slots.
            Frame(p, "cross", 1, Began(1, 0, 0), Began(2, 100, 0));
            Frame(p, "cross", 2, Moved(1, 90, 0), Moved(2, 10, 0));
            p.ResetPointers();

            // A move of a finger the table does not know, a finger that went
            // down and up between two frames: skipped alone.
            Frame(p, "stray", 1, Began(1, 10, 10));
            Frame(p, "stray", 2, Moved(7, 300, 300), Ended(8, 10, 12), Moved(1, 15, 10));
            // A bound finger no longer reported has come up.
            Frame(p, "stray", 3);
            p.ResetPointers();

            Frame(p, "unknown phase", 1, Began(1, 10, 10));
            Frame(p, "unknown phase", 2, Moved(1, 12, 10), Unknown(1));

            p.ResetPointers();
            Frame(p, "consume", 1, Began(1, 10, 10));
            bool pressedBefore = p.WasPressed(0);
            p.Consume(0);
            Log(new Json("consume").Add("pressedBefore", pressedBefore).Add("pressedAfter", p.WasPressed(0))
                    .Add("held", p.IsHeld(0)));
            p.ResetPointers();

            string error = "none";
            try
            {
                p.GetPosition(PointerInput.MaxPointers);
            }
            catch (IndexOutOfRangeException)
            {
                error = "index";
            }
            Frame(p, "nearest", 1, Began(1, 0, 0), Began(2, 20, 0));
            Log(new Json("pointerQueries").Add("outOfRange", error)
                    .Add("nearestTie", p.NearestActiveSlot(new Vector3(10f, 0f, 0f)))
                    .Add("firstFree", p.FirstFreeSlot()).Add("nextAfter0", p.NextActiveSlot(0))
                    .Add("nextAfter1", p.NextActiveSlot(1)));
            p.ResetPointers();
            Log(new Json("pointerQueries").Add("nearestNone", p.NearestActiveSlot(Vector3.zero))
                    .Add("firstActive", p.NextActiveSlot(-1)));
            DestroyNow(p);
        }

        private static void DestroyNow(Object o)
        {
            Object.Destroy(o);
        }

        // ---- camera orbit and gestures ----

        private static void Camera(GameObject host)
        {
            GameObject holder = new GameObject("OrbitCase");
            CameraOrbit orbit = (CameraOrbit)holder.AddComponent(typeof(CameraOrbit));
            orbit.mode = 0;
            orbit.yaw = 350f;
            orbit.targetYaw = 10f;
            float delta = orbit.AngleDelta(10f);
            orbit.targetCentre = new Vector3(0f, 40f, 0f);
            orbit.centre = new Vector3(0f, 40f, 0f);
            orbit.distance = 10f;
            orbit.targetDistance = 10f;
            orbit.LateUpdate();
            float yaw1 = orbit.yaw;
            float high = orbit.targetCentre.y;
            for (int i = 0; i < 30; ++i)
                orbit.LateUpdate();
            float yawLater = orbit.yaw;
            orbit.targetCentre = new Vector3(0f, 0.5f, 0f);
            orbit.LateUpdate();
            Log(new Json("orbit").Add("angleDelta", delta).Add("yawNextFrame", yaw1).Add("yawLater", yawLater)
                    .Add("highCentre", high).Add("lowCentre", orbit.targetCentre.y)
                    .Add("transformUntouched", holder.transform.position.y == 0f));

            // IsSettled at each threshold and just past it.
            bool[] settled = new bool[8];
            float[][] gaps = { new float[] { 10f, 0f, 0f, 0f }, new float[] { 10.5f, 0f, 0f, 0f },
                               new float[] { 0f, 0.5f, 0f, 0f }, new float[] { 0f, 0.6f, 0f, 0f },
                               new float[] { 0f, 0f, 2f, 0f }, new float[] { 0f, 0f, 2.25f, 0f },
                               new float[] { 0f, 0f, 0f, 1f }, new float[] { 0f, 0f, 0f, 1.25f } };
            for (int i = 0; i < gaps.Length; ++i)
            {
                orbit.yaw = 100f;
                orbit.targetYaw = 100f + gaps[i][0];
                orbit.distance = 10f;
                orbit.targetDistance = 10f + gaps[i][1];
                orbit.pitch = 20f;
                orbit.targetPitch = 20f + gaps[i][2];
                orbit.anchor = new Vector3(5f, 3f, 5f);
                orbit.targetAnchor = new Vector3(-5f, 3f + gaps[i][3], 50f);
                settled[i] = orbit.IsSettled();
            }
            Log(new Json("settled").Add("cases", settled));

            KeyboardCameraInput keys = (KeyboardCameraInput)holder.AddComponent(typeof(KeyboardCameraInput));
            keys.orbit = orbit;
            orbit.targetDistance = 8f;
            keys.ApplyZoomAxis(1f);
            float zoomed = orbit.targetDistance;

            // Gestures through a pointer table of their own.
            PointerInput p = FreshPointer(holder);
            DragViewAssist assist = (DragViewAssist)holder.AddComponent(typeof(DragViewAssist));
            assist.orbit = orbit;
            assist.pointer = p;
            assist.attitude = null;
            orbit.targetDistance = 10f;
            Frame(p, "pinch", 1, Began(1, 100, 100), Began(2, 200, 100));
            assist.Update();
            Frame(p, "pinch", 2, Moved(1, 80, 100), Moved(2, 220, 100));
            assist.Update();
            float pinched = orbit.targetDistance, followed = orbit.distance;
            orbit.targetDistance = 6f;
            Frame(p, "pinch", 3, Moved(1, 60, 100), Moved(2, 240, 100));
            assist.Update();
            float clamped = orbit.targetDistance;
            Frame(p, "pinch", 4, Ended(1, 60, 100), Ended(2, 240, 100));
            assist.Update();

            orbit.yaw = orbit.targetYaw = 100f;
            orbit.centre.y = orbit.targetCentre.y = 5f;
            Frame(p, "turn", 1, Began(3, 100, 100));
            assist.enabled = true;
            assist.Update();
            Frame(p, "turn", 2, Moved(3, 110, 100));
            assist.Update();
            float turned = orbit.yaw, turnedTarget = orbit.targetYaw;
            Frame(p, "turn", 3, Moved(3, 110, 140));
            assist.Update();
            float lifted = orbit.centre.y, liftedTarget = orbit.targetCentre.y;
            Frame(p, "turn", 4, Ended(3, 110, 140));
            assist.Update();
            float releaseYaw = orbit.targetYaw;
            Log(new Json("gestures").Add("zoomAxis", zoomed).Add("pinched", pinched).Add("distanceFollows", followed)
                    .Add("pinchClamped", clamped).Add("turnedYaw", turned).Add("turnedTarget", turnedTarget)
                    .Add("liftedCentre", lifted).Add("liftedTarget", liftedTarget).Add("releaseTargetYaw", releaseYaw)
                    .Add("offAfterRelease", !assist.enabled).Add("pinchEvent", AchievementTracker.lastEvent));
            DestroyNow(holder);
        }

        // ---- device attitude ----

        private static void Attitude(GameObject host, TowerBuilder builder)
        {
            GameObject holder = new GameObject("AttitudeCase");
            CameraOrbit orbit = (CameraOrbit)holder.AddComponent(typeof(CameraOrbit));
            DeviceAttitudeReader reader = (DeviceAttitudeReader)holder.AddComponent(typeof(DeviceAttitudeReader));
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            reader.orbit = orbit;
            reader.picker = (BlockPicker)field.GetComponent(typeof(BlockPicker));
            reader.gameplay = (GameplayController)field.GetComponent(typeof(GameplayController));
            orbit.targetYaw = 123f;
            orbit.targetPitch = 7f;

            // No motion runs in this run: the module has no data.
            reader.Update();
            bool unchanged = orbit.targetYaw == 123f && orbit.targetPitch == 7f;

            // Row 1 (0.5, 0, -0.866), row 2 (0, 1, s): a device yaw of -30 degrees.
            float[] m = new float[16];
            m[1] = 0.5f;
            m[9] = -0.8660254f;
            m[6] = 1f;
            orbit.yaw = 10f;
            reader.CaptureReference();
            reader.Steer(m);
            float yaw = orbit.targetYaw, notPushing = orbit.targetPitch;
            int state = GameplayController.State;
            GameplayController.State = DeviceAttitudeReader.kPushingState;
            float[] pitches = new float[4];
            float[] tilts = { 1f, 0f, 0.5f, 0.5f };
            for (int i = 0; i < 4; ++i)
            {
                m[10] = tilts[i];
                if (i == 3)
                {
                    reader.picker.selected = builder.blockRecords[0];
                    reader.picker.selectedIndex = 0;
                }
                reader.Steer(m);
                pitches[i] = orbit.targetPitch;
            }
            reader.picker.selected = null;
            reader.picker.selectedIndex = BlockPicker.kNothingHeld;
            GameplayController.State = state;
            Log(new Json("attitude").Add("noDataUnchanged", unchanged).Add("targetYaw", yaw)
                    .Add("pitchNotPushing", notPushing).Add("pitches", pitches));
            DestroyNow(holder);
        }

        // ---- slide sound ----

        private static void SlideSound(GameObject host)
        {
            GameObject holder = new GameObject("SoundCase");
            BlockSlideSound sound = (BlockSlideSound)holder.AddComponent(typeof(BlockSlideSound));
            BlockSlideSound.Ground = GameObject.Find(BlockSlideSound.kGroundObject);
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            GameAudio audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            BlockSlideSound.Audio = audio;

            sound.contacts = 0;
            sound.smoothedContacts = 0f;
            sound.volume = 0.5f;
            float[] decay = new float[12];
            int stoppedAt = -1;
            for (int i = 0; i < decay.Length; ++i)
            {
                sound.StepVolume(Vector3.zero);
                decay[i] = sound.volume;
                if (stoppedAt < 0 && !GameAudio.IsSoundPlaying(BlockSlideSound.kClip))
                    stoppedAt = i;
            }

            sound.contacts = 0;
            for (int i = 0; i < 5; ++i)
                sound.CountContact(BlockSlideSound.Ground);
            int groundContacts = sound.contacts;
            sound.CountContact(holder);
            int otherContacts = sound.contacts;

            sound.volume = 0f;
            sound.smoothedContacts = 6f;
            sound.contacts = 6;
            for (int i = 0; i < 60; ++i)
                sound.StepVolume(new Vector3(10f, 0f, 0f));
            float steady = sound.volume, playingVolume = GameAudio.GetPlayingSoundVolume(BlockSlideSound.kClip);
            for (int i = 0; i < 60; ++i)
                sound.StepVolume(new Vector3(0f, 100f, 0f));
            float capped = sound.volume;
            GameAudio.StopSound(BlockSlideSound.kClip);
            Log(new Json("slideSound").Add("decay", decay).Add("stoppedAtStep", stoppedAt)
                    .Add("groundContacts", groundContacts).Add("otherContacts", otherContacts).Add("steady", steady)
                    .Add("playingVolume", playingVolume).Add("capped", capped));
            DestroyNow(holder);
        }

        // ---- picker ----

        private static void GrabSides(TowerBuilder builder)
        {
            BlockPicker picker = (BlockPicker)GameObject.Find(BlockPicker.kPlayFieldObject).GetComponent(typeof(BlockPicker));
            float[][] points = { new float[] { 1.3f, 0.1f }, new float[] { 1.3f, -0.1f }, new float[] { 1.31f, 0f },
                                 new float[] { -1.3f, 0.2f }, new float[] { -1.31f, 0.2f }, new float[] { 0f, 0f } };
            int[] sides = new int[points.Length];
            for (int i = 0; i < points.Length; ++i)
            {
                picker.grabPointLocal = new Vector3(points[i][0], 0f, points[i][1]);
                sides[i] = picker.ComputeGrabSide();
            }
            picker.grabSide = 2;
            picker.Deselect();
            Log(new Json("grabSides").Add("sides", sides).Add("afterDeselect", picker.CurrentGrabSide())
                    .Add("selectedIsNull", picker.SelectedBlock() == null));
        }
    
        // ---- game clock ----

        private static float[] ClockTime(GameClock c)
        {
            return new float[] { c.minutes, c.seconds };
        }

        private static void Clock(GameObject host)
        {
            GameClock c = (GameClock)host.AddComponent(typeof(GameClock));
            int direction = c.GetCountDirection();
            c.SetTime(0, 59);
            c.seconds = 59.98f;
            c.Resume();
            c.Advance(0.05f);
            float[] upCarry = ClockTime(c);

            c.SetCountDirection(GameClock.kCountDown);
            c.SetTime(0, 0);
            c.seconds = 0.02f;
            c.Advance(0.05f);
            float[] downEnd = ClockTime(c);
            bool runningAfterDown = c.IsRunning();
            c.SetTime(1, 0);
            c.seconds = 0.02f;
            c.Resume();
            c.Advance(0.05f);
            float[] downBorrow = ClockTime(c);

            c.SetCountDirection(2);
            c.Advance(1f);
            float[] heldStill = ClockTime(c);

            c.SetTime(0, 150);
            float[] set150 = ClockTime(c);
            c.SetTime(0, 120);
            float[] set120 = ClockTime(c);
            c.SetFromMinutes(2.5f);
            float[] fromMinutes = ClockTime(c);
            float totalSeconds = c.GetTotalSeconds(), totalMinutes = c.GetTotalMinutes();

            string[] texts = new string[4];
            c.minutes = 5;
            c.seconds = 7.9f;
            texts[0] = c.FormatTime();
            c.minutes = 12;
            c.seconds = 45f;
            texts[1] = c.FormatTime();
            c.minutes = 0;
            c.seconds = 0f;
            texts[2] = c.FormatTime();
            c.minutes = 125;
            c.seconds = 10f;
            texts[3] = c.FormatTime();
            c.Stop();
            Log(new Json("clock").Add("direction", direction).Add("upCarry", upCarry).Add("downEnd", downEnd)
                    .Add("runningAfterDown", runningAfterDown).Add("downBorrow", downBorrow).Add("heldStill", heldStill)
                    .Add("set150", set150).Add("set120", set120).Add("fromMinutes", fromMinutes)
                    .Add("totalSeconds", totalSeconds).Add("totalMinutes", totalMinutes)
                    .Add("texts", string.Join("|", texts)));
            Object.Destroy(c);
        }

        // ---- placed-block watcher ----

        private static void Watcher(TowerBuilder builder)
        {
            BlockRecord block = builder.GetBlock(0);
            DraggedBlockWatcher w = (DraggedBlockWatcher)block.gameObject.AddComponent(typeof(DraggedBlockWatcher));
            GameObject playField = GameObject.Find(BlockPicker.kPlayFieldObject);
            BlockDragger dragger = (BlockDragger)playField.GetComponent(typeof(BlockDragger));
            BlockPlacer placer = (BlockPlacer)playField.GetComponent(typeof(BlockPlacer));
            DraggedBlockWatcher.Builder = builder;
            DraggedBlockWatcher.Dragger = dragger;
            DraggedBlockWatcher.Placer = placer;
            w.record = block;
            int top = builder.layerCount;
            // The placer puts block 0 on top whenever the watcher places it
            // again; the pose goes back afterwards.
            Transform t = block.gameObject.transform;
            Rigidbody body = block.gameObject.rigidbody;
            Vector3 savedPosition = t.position;
            Quaternion savedRotation = t.rotation;
            placer.placedBlock = block;

            // Each case: the height, whether a block is dragged; then the
            // cancel request, the shared flag and the placements begun.
            float[] heights = { 8.69f, 8.71f, 15.43f, 15.45f, 8.69f };
            bool[] dragging = { true, true, true, true, false };
            bool[] cancels = new bool[heights.Length];
            bool[] flags = new bool[heights.Length];
            int[] placements = new int[heights.Length];
            for (int i = 0; i < heights.Length; ++i)
            {
                dragger.cancelRequested = false;
                DraggedBlockWatcher.dragCancelled = false;
                placer.previousState = 0;
                BlockDragger.Dragged = dragging[i] ? block : null;
                w.StepHeight(heights[i]);
                cancels[i] = dragger.cancelRequested;
                flags[i] = DraggedBlockWatcher.dragCancelled;
                // The drag ends: the next frame places the block again.
                BlockDragger.Dragged = null;
                w.StepHeight(12f);
                placements[i] = placer.previousState == BlockPlacer.kFreshPlacement ? 1 : 0;
            }
            dragger.cancelRequested = false;
            // Above the band with nothing dragged: flagged now, placed again
            // on the next frame.
            placer.previousState = 0;
            w.StepHeight(15.45f);
            bool flaggedIdle = DraggedBlockWatcher.dragCancelled;
            w.StepHeight(12f);
            w.StepHeight(12f);
            int idlePlacements = placer.previousState == BlockPlacer.kFreshPlacement ? 1 : 0;

            float[] speeds = { 0f, 0.5f, 2.75f, 5f, 9f };
            float[] volumes = new float[speeds.Length];
            for (int i = 0; i < speeds.Length; ++i)
                volumes[i] = DraggedBlockWatcher.KnockVolume(speeds[i]);
            Log(new Json("watcher").Add("top", top).Add("cancels", cancels).Add("flags", flags)
                    .Add("placements", placements).Add("flaggedIdle", flaggedIdle).Add("idlePlacements", idlePlacements)
                    .Add("knock", volumes));
            DraggedBlockWatcher.dragCancelled = false;
            placer.placedBlock = null;
            placer.previousState = 0;
            placer.state = 0;
            t.position = savedPosition;
            t.rotation = savedRotation;
            body.position = savedPosition;
            body.rotation = savedRotation;
            body.useGravity = true;
            Object.Destroy(w);
        }
    
        // ---- carrying the taken block out ----

        private static void Carry(TowerBuilder builder)
        {
            GameObject playField = GameObject.Find(BlockPicker.kPlayFieldObject);
            BlockReturner returner = (BlockReturner)playField.GetComponent(typeof(BlockReturner));
            BlockPicker picker = (BlockPicker)playField.GetComponent(typeof(BlockPicker));
            BlockPlacer placer = (BlockPlacer)playField.GetComponent(typeof(BlockPlacer));
            BlockRecord block = builder.GetBlock(0);
            Transform t = block.gameObject.transform;
            Rigidbody body = block.gameObject.rigidbody;
            Vector3 savedPosition = t.position;
            Quaternion savedRotation = t.rotation;
            picker.selected = block;
            picker.selectedIndex = block.index;

            t.position = new Vector3(4.9f, 1f, 0.2f);
            returner.Begin();
            int nearSide = returner.exitSide;
            t.position = new Vector3(2f, 1f, 2f);
            returner.Begin();
            int tieSide = returner.exitSide;
            bool gravityOff = !body.useGravity;
            int recorded = GameSnapshot.Record.BlockIndex;

            // The hand-over enters the placing state, whose placer puts the
            // block on top; the registry entries it needs are given here.
            GameplayController.Placer = placer;
            GameplayController.State = 0;
            placer.placedBlock = null;
            int handedAt = 0;
            float covered10 = 0f, y10 = 0f, y25 = 0f;
            for (int frame = 1; frame <= 26; ++frame)
            {
                returner.Step();
                Vector3 p = t.position;
                if (frame == 10)
                {
                    Vector3 left = p - new Vector3(0f, p.y, 5f);
                    covered10 = 1f - left.length / new Vector3(2f, 0f, -3f).length;
                    y10 = p.y;
                }
                if (handedAt == 0 && GameplayController.State == GameplayController.kPlacing)
                    handedAt = frame;
                if (frame == 25)
                    y25 = p.y;
            }
            bool handedBlock = placer.placedBlock == block;
            Log(new Json("carry").Add("nearSide", nearSide).Add("tieSide", tieSide).Add("gravityOff", gravityOff)
                    .Add("recorded", recorded == block.index).Add("covered10", covered10).Add("y10", y10)
                    .Add("y25", y25).Add("handedAt", handedAt).Add("handedBlock", handedBlock)
                    .Add("layerCount", builder.layerCount));

            picker.Deselect();
            placer.placedBlock = null;
            placer.state = 0;
            GameplayController.State = 0;
            GameplayController.PreviousState = 0;
            GameplayController.Placer = null;
            Object watcher = block.gameObject.GetComponent(typeof(DraggedBlockWatcher));
            if (watcher != null)
                Object.Destroy(watcher);
            t.position = savedPosition;
            t.rotation = savedRotation;
            body.position = savedPosition;
            body.rotation = savedRotation;
            body.useGravity = true;
        }
    }
}
