using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // Cases of the gameplay controller and its neighbours on a game in play
    // (VEXIL_PLAY_CASES 1 in a play run): run once in the pushing state,
    // each puts back what it changed; the forced collapse comes last, and
    // its gravity is logged 30 frames later ("forcedCollapse"), when an
    // unbounded gravity would be 24.5 x 1.5^30.
    public static class GameplayCases
    {
        private static int s_CollapseFrame = -1;

        public static void Run(int frame, GameplayController gameplay, TowerBuilder builder)
        {
            GameObject field = gameplay.gameObject;
            BlockPushController pusher = (BlockPushController)field.GetComponent(typeof(BlockPushController));
            BlockDragger dragger = (BlockDragger)field.GetComponent(typeof(BlockDragger));
            ApplicationController app = GameplayController.AppControl;

            // Panels stop time and the clock, and give back what they found.
            bool running = GameplayController.Clock.IsRunning();
            gameplay.OpenButtonPanel();
            bool panelStops = gameplay.IsButtonPanelOpen() && Time.timeScale == 0f
                              && !GameplayController.Clock.IsRunning() && !GameplayController.DragAssist.enabled;
            gameplay.CloseButtonPanel();
            bool panelResumes = !gameplay.IsButtonPanelOpen() && Time.timeScale == 1f
                                && GameplayController.Clock.IsRunning() == running;
            bool[] refused = new bool[2];
            int[] collapseStates = { GameplayController.kTilting, GameplayController.kCollapsing };
            for (int i = 0; i < 2; ++i)
            {
                GameplayController.State = collapseStates[i];
                gameplay.OpenButtonPanel();
                refused[i] = !gameplay.IsButtonPanelOpen() && Time.timeScale == 1f;
                GameplayController.State = GameplayController.kPushing;
            }
            GameplayController.Clock.Stop();
            gameplay.OpenShareScreen();
            gameplay.CloseShareScreen();
            bool shareKeepsStopped = !GameplayController.Clock.IsRunning() && Time.timeScale == 1f;
            if (running)
                GameplayController.Clock.Resume();

            // The drag set-up of the push controller, whatever came before.
            dragger.SetPlaneMode(2);
            dragger.LockAxis(0);
            dragger.LockAxis(2);
            pusher.ConfigureDrag();
            bool configured = dragger.planeMode == 1 && dragger.lockedAxes == 2;

            // Grab sides of every block, with and without depth.
            bool[] withDepth = new bool[4], withoutDepth = new bool[4];
            BlockPicker picker = GameplayController.Picker;
            int savedSide = picker.grabSide;
            foreach (BlockRecord block in builder.blockRecords)
            {
                pusher.ChooseGrabSide(block, true);
                withoutDepth[picker.grabSide] = true;
                pusher.ChooseGrabSide(block, false);
                withDepth[picker.grabSide] = true;
            }
            picker.SetGrabSide(savedSide);

            // The cyclic index.
            StateDataScript data = (StateDataScript)field.AddComponent(typeof(StateDataScript));
            int[] lengths = { 0, 1, 3 };
            int[] afterAdvances = new int[3];
            for (int i = 0; i < lengths.Length; ++i)
            {
                data.SetValue(7, lengths[i]);
                data.ResetIndex();
                data.Advance();
                data.Advance();
                afterAdvances[i] = data.index;
            }
            Object.Destroy(data);

            // The collapse wait: 1 s with a target game's shield pending
            // (the timer starts at 3), 4 s otherwise.
            int gameType = app.session.mode;
            float[] collapseStarts = new float[2];
            for (int i = 0; i < 2; ++i)
            {
                app.session.mode = 30;
                GameplayController.TargetMode.shieldPending = i == 0;
                gameplay.SetState(GameplayController.kCollapsing);
                collapseStarts[i] = gameplay.collapseTimer;
                GameplayController.State = GameplayController.kPushing;
            }
            GameplayController.TargetMode.shieldPending = false;
            // A target game's turns store into the two saved towers in turn.
            gameplay.targetSaveSlot = 0;
            int[] slots = new int[2];
            for (int i = 0; i < 2; ++i)
            {
                gameplay.EndTurn();
                slots[i] = gameplay.targetSaveSlot;
            }
            // A forgiven collapse puts back the tower stored first (slot 0):
            // normal gravity, 18 complete layers of three, the records of
            // the layers kept.
            Physics.gravity = new Vector3(0.5f, -20f, 0.5f);
            gameplay.targetSaveSlot = 0;
            gameplay.RestoreTower();
            Vector3 g = Physics.gravity;
            int full = 0;
            for (int j = 0; j < builder.layerCount; ++j)
                if (builder.layers[j].blockCount == 3)
                    ++full;
            bool restored = g.x == 0f && g.y == -9.81f && g.z == 0f && builder.layerCount == 18 && full == 18
                            && builder.buildingLayer.blockCount == 0;
            app.session.mode = gameType;
            if (running)
                GameplayController.Clock.Resume();

            TowerObserver.Log(new Json("gameplayCases").Add("frame", frame).Add("panelStops", panelStops)
                                  .Add("panelResumes", panelResumes).Add("refusedWhileFalling", refused)
                                  .Add("shareKeepsStopped", shareKeepsStopped).Add("configured", configured)
                                  .Add("sidesWithoutDepth", withoutDepth).Add("sidesWithDepth", withDepth)
                                  .Add("indexAfterTwoAdvances", afterAdvances).Add("collapseStarts", collapseStarts)
                                  .Add("targetSlots", slots).Add("restored", restored)
                                  .Add("state", GameplayController.State));

            // The forced collapse, last: the tower falls.
            Physics.gravity = new Vector3(0f, -9.81f, 0f);
            gameplay.SetState(GameplayController.kForcedCollapse);
            s_CollapseFrame = frame;
        }

        public static void Frame(int frame)
        {
            if (s_CollapseFrame < 0 || frame != s_CollapseFrame + 30)
                return;
            Vector3 g = Physics.gravity;
            TowerObserver.Log(new Json("forcedCollapse").Add("frame", frame).Add("state", GameplayController.State)
                                  .Add("gravity", new float[] { g.x, g.y, g.z }).Add("magnitude", g.length));
        }
    }
}
