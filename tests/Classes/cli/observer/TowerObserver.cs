using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using MirelEngine;
using Vexil;
using Object = MirelEngine.Object;

namespace VexilTests
{
    // The test copy's observer of the game level. It logs one JSON line per
    // observation on standard output ({"observation": "<kind>", ...}); the
    // player tests read those lines. What it does comes from the
    // environment, so that one data folder serves every run:
    //   VEXIL_TOWER_SEED      seed of the scripts' random numbers (default 1)
    //   VEXIL_TOWER_FUSING    0: no layers are fused once the tower settled
    //   VEXIL_LOCAL_GAME      "Name,Name,...": a local game of those players
    //   VEXIL_ONLINE          "panel": an online game (OnlineOverlayRound)
    //   VEXIL_AMBIENT         grey level of the ambient light before the scene set-up
    //   VEXIL_OBSERVE         "cases": also run the friction, layer-body,
    //                         lighting and mend cases on the built tower
    //   VEXIL_REMOVE_RESOURCE a resource path whose object is destroyed
    //                         before the tower builder loads it
    //   VEXIL_LAYERS          the tower builder's layersToBuild
    //   VEXIL_OBSERVE         "touch": the fingers of the engine's touches
    //                         pick and drag blocks (FingerPlay); "cases" also
    //                         runs the play scripts' cases (PlayCases)
    //   VEXIL_FEEL            "SPEED [LAYER]": a finger of its own pulls a
    //                         loose middle block out at SPEED units a second
    //   VEXIL_OBSERVE         "saves": the tower store's round on the played
    //                         tower (SaveRound); VEXIL_SAVE_FOLDER its save folder
    //   VEXIL_ROUNDS          "COUNT FRAMES [STEP]": COUNT towers one after
    //                         the other, FRAMES each: after a tower's FRAMES
    //                         frames it is taken down and built again (as a
    //                         restart does) from the seed STEP (1) further on,
    //                         and its frames count from 1 again ("round" with
    //                         the seed starts each one; a feel finger's
    //                         "pulled" ends each but the last)
    //   VEXIL_OBSERVE         "savekill": the files of an earlier run loaded,
    //                         then both saved again and again while a finger
    //                         is down (SaveKillRound), in VEXIL_SAVE_FOLDER
    //   VEXIL_OBSERVE         "replay": a move's state file made, loaded and
    //                         replayed by the sequencer (ReplayRound), with
    //                         the phase VEXIL_REPLAY, in VEXIL_SAVE_FOLDER
    //   VEXIL_GAME_TYPE       the application controller's game type (30 the
    //                         target game), set before the play scene starts
    //   VEXIL_OBSERVE         "play": the game is played as the player plays
    //                         it: the observer starts play in place of the
    //                         splash and logs the game's course (PlayLog)
    //   VEXIL_OBSERVE         "words": the application object's word list
    //                         (WordListCases)
    //   VEXIL_OBSERVE         "fonts": the screens' fonts (FontCases)
    //   VEXIL_OBSERVE         "sounds": the game audio's channel rules,
    //                         heard in the mix (SoundCases)
    //   VEXIL_OBSERVE         "tutorial": a play run whose first game's
    //                         tutorial is driven by scripted events (TutorialCases)
    //   VEXIL_HUD_CAMERA      "off": the HUD camera draws nothing (its
    //                         scripts still run), for timing the HUD's share
    //                         of the frame; "alternate": on and off every
    //                         other frame, each half's median frame time
    //                         logged at the quit (HudCameraAlternation)
    //   VEXIL_OBSERVE         "list": a test screen of 100 rows in a scroll
    //                         list over the tower (ListScreenRound); "list-bare"
    //                         the same screen without the list
    // Every other run holds the gameplay controller back and sets up the
    // tower itself: built at the start, its quiet layers fused 60 frames
    // later, the camera in the level's pose.
    // Always: "build" after the first frame, "markers" after the second,
    // "lighting" and "builtins" (the built-in resources' primitives and
    // default material, as scripts get them) after the first, and "stands"
    // when the player quits.
    public class TowerObserver : MonoBehaviour
    {
        private TowerBuilder m_Builder;
        private TowerBlock m_TowerBlock;
        private int m_Frame;
        private bool m_Cases;
        private int m_Seed = 1;
        private bool m_Fusing = true;
        private Vector3[] m_Settled;
        private float m_Elapsed;
        private GameplayController m_HeldController;
        private bool m_Touch;
        private string m_FeelFinger;
        private FingerPlay m_Play;
        private SaveRound m_Saves;
        private SaveKillRound m_SaveKill;
        private ReplayRound m_Replay;
        private bool m_PlayMode;
        private PlayLog m_PlayLog;
        private bool m_SetUp;
        private int m_ActiveBeforeBuild;
        private Camera m_HudCamera;
        private bool m_HudCameraOff = Environment.GetEnvironmentVariable("VEXIL_HUD_CAMERA") == "off";
        private HudCameraAlternation m_HudAlternation =
            Environment.GetEnvironmentVariable("VEXIL_HUD_CAMERA") == "alternate" ? new HudCameraAlternation() : null;
        private WordListCases m_Words;
        private FontCases m_Fonts;
        private SoundCases m_Sounds;
        private TutorialCases m_Tutorial;
        private ListScreenRound m_ListScreen;
        // Frames between the build and the fusing.
        private const int kFuseFrame = 60;
        // VEXIL_ROUNDS: the towers still to build after this one, and the
        // frames of each.
        private int m_RoundsLeft;
        private int m_RoundFrames;
        private int m_RoundStep = 1;

        void Awake()
        {
            string seed = Environment.GetEnvironmentVariable("VEXIL_TOWER_SEED");
            if (!string.IsNullOrEmpty(seed))
                m_Seed = int.Parse(seed, CultureInfo.InvariantCulture);
            MirelEngine.Random.seed = m_Seed;
            m_Fusing = Environment.GetEnvironmentVariable("VEXIL_TOWER_FUSING") != "0";
            string rounds = Environment.GetEnvironmentVariable("VEXIL_ROUNDS");
            if (!string.IsNullOrEmpty(rounds))
            {
                string[] parts = rounds.Split(' ');
                m_RoundsLeft = int.Parse(parts[0], CultureInfo.InvariantCulture) - 1;
                m_RoundFrames = int.Parse(parts[1], CultureInfo.InvariantCulture);
                if (parts.Length > 2)
                    m_RoundStep = int.Parse(parts[2], CultureInfo.InvariantCulture);
            }
            m_Cases = Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "cases";
            m_Touch = Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "touch";
            m_FeelFinger = Environment.GetEnvironmentVariable("VEXIL_FEEL");

            m_PlayMode = Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "play"
                         || Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "tutorial";
            if (m_PlayMode)
                InterfaceCases.Prepare();
            GameObject gameplay = GameObject.Find("Gameplay");
            GameplayController controller = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            if (!m_PlayMode)
                controller.enabled = false;
            string gameType = Environment.GetEnvironmentVariable("VEXIL_GAME_TYPE");
            if (!string.IsNullOrEmpty(gameType))
            {
                GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
                ((ApplicationController)application.GetComponent(typeof(ApplicationController))).session.mode =
                    int.Parse(gameType, CultureInfo.InvariantCulture);
            }
            if (Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "words")
                m_Words = new WordListCases();
            if (Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "fonts")
                m_Fonts = new FontCases();
            if (Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "sounds")
                m_Sounds = new SoundCases();
            if (Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "tutorial")
                m_Tutorial = new TutorialCases(controller);
            else
            {
                // Every other run plays as a player past the first game: the
                // tutorial's pictures would stand over what they check.
                ProfileManager.EnsureLoaded();
                ProfileManager.SetFlag7(true);
            }
            // A profile that has played this many games of the tower (kept
            // at the quit), for runs that need a seasoned player.
            string played = Environment.GetEnvironmentVariable("VEXIL_PLAYED_GAMES");
            if (!string.IsNullOrEmpty(played))
            {
                ProfileManager.EnsureLoaded();
                ProfileManager.stats[0] = int.Parse(played, CultureInfo.InvariantCulture);
                ProfileManager.changeCount += 1;
            }
            string localGame = Environment.GetEnvironmentVariable("VEXIL_LOCAL_GAME");
            if (!string.IsNullOrEmpty(localGame))
            {
                // A local game of several players on one device, by name.
                GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
                ApplicationController app = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                string[] names = localGame.Split(',');
                app.SetSessionPlayerCount(names.Length);
                for (int i = 0; i < names.Length; ++i)
                    app.SetPlayerName(i, names[i]);
                app.SetDuoModeA();
            }
            if (!string.IsNullOrEmpty(Environment.GetEnvironmentVariable("VEXIL_ONLINE")))
            {
                // An online game with the scripted client.
                GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
                ((ApplicationController)application.GetComponent(typeof(ApplicationController))).session.mode = 33;
            }
            string missing = Environment.GetEnvironmentVariable("VEXIL_REMOVE_RESOURCE");
            if (!string.IsNullOrEmpty(missing))
            {
                // Destruction takes effect at the end of the frame: the
                // gameplay controller starts (and sets up the tower) a frame later.
                Destroy(Resources.Load(missing, typeof(GameObject)));
                m_HeldController = controller;
                m_HeldController.enabled = false;
            }
            string layers = Environment.GetEnvironmentVariable("VEXIL_LAYERS");
            if (!string.IsNullOrEmpty(layers))
                ((TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder))).layersToBuild =
                    int.Parse(layers, CultureInfo.InvariantCulture);
            string ambient = Environment.GetEnvironmentVariable("VEXIL_AMBIENT");
            if (!string.IsNullOrEmpty(ambient))
            {
                float grey = float.Parse(ambient, CultureInfo.InvariantCulture);
                RenderSettings.ambientLight = new Color(grey, grey, grey, 1f);
            }
        }

        void Start()
        {
            if (m_HeldController == null)
                SetUp();
        }

        // The set-up that the gameplay controller and the splash do in the
        // game: in play runs the splash's call, in the others the tower
        // built without play.
        private void SetUp()
        {
            m_SetUp = true;
            GameObject gameplay = GameObject.Find("Gameplay");
            m_Builder = (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder));
            m_TowerBlock = (TowerBlock)gameplay.GetComponent(typeof(TowerBlock));
            string observe = Environment.GetEnvironmentVariable("VEXIL_OBSERVE");
            if (observe == "list" || observe == "list-bare")
                m_ListScreen = new ListScreenRound(observe == "list");
            if (m_PlayMode)
            {
                m_PlayLog = new PlayLog(gameplay, m_Builder);
                return;
            }
            // The heads-up display that the held-back controller would set
            // up (the push controller draws its touch ring with it).
            QuadBuilder.textPrefab = (GameObject)((GameplayController)gameplay.GetComponent(typeof(GameplayController)))
                                         .TextQuadPrefab;
            HudSetup.SetUp();
            m_Builder.Initialise();
            // Made but not yet laid out, the blocks take no part in play.
            foreach (BlockRecord block in m_Builder.blockRecords)
                if (block.gameObject.active)
                    ++m_ActiveBeforeBuild;
            m_Builder.ResetTower();
            while (m_Builder.GetPlacedCount() < m_Builder.totalBlocks)
                m_Builder.PlaceNextBlock();
        }

        // Every frame: a game's set-up may bring the camera back.
        private void TurnHudCameraOff()
        {
            if (m_HudCamera == null)
            {
                GameObject hud = GameObject.Find(HudSetup.kHudObject);
                m_HudCamera = hud != null ? (Camera)hud.GetComponent(typeof(Camera)) : null;
            }
            if (m_HudCamera != null && m_HudCamera.enabled)
                m_HudCamera.enabled = false;
        }

        void Update()
        {
            ++m_Frame;
            if (m_SetUp && !m_PlayMode && m_RoundsLeft > 0 && m_Frame > m_RoundFrames)
                NextRound();
            if (m_HudCameraOff)
                TurnHudCameraOff();
            if (m_HudAlternation != null)
                m_HudAlternation.Frame(m_Frame);
            if (m_Words != null)
                m_Words.Frame(m_Frame);
            if (m_Fonts != null)
                m_Fonts.Frame(m_Frame);
            if (m_Sounds != null)
                m_Sounds.Frame(m_Frame);
            if (m_Tutorial != null)
                m_Tutorial.Frame(m_Frame);
            if (m_ListScreen != null)
                m_ListScreen.Frame(m_Frame);
            if (m_HeldController != null)
            {
                // Destruction took effect at the end of the last frame.
                m_HeldController = null;
                SetUp();
                return;
            }
            if (!m_SetUp)
                return;
            if (m_PlayLog != null)
                m_PlayLog.Frame(m_Frame);
            if (!m_PlayMode && m_Fusing && m_Frame == kFuseFrame && m_Builder.layers != null)
            {
                m_TowerBlock.ReleaseAll();
                m_TowerBlock.FuseSettledLayers(0, m_Builder.layerCount - 2, 6);
            }
            if (m_Play == null && m_Builder.layers != null && (m_Touch || !string.IsNullOrEmpty(m_FeelFinger)))
                m_Play = new FingerPlay(m_Builder, m_Seed, m_FeelFinger);
            if (m_Play != null)
                m_Play.FrameStart(m_Frame);
            if (m_Builder.layers == null)
            {
                // The builder's set-up failed: nothing to observe but that.
                if (m_Frame == 1)
                    Log(new Json("noTower"));
                return;
            }
            if (m_Frame == 1)
            {
                ObserveBuild();
                ObserveLighting();
                ObserveBuiltins();
                if (m_Cases)
                {
                    ObserveFrictionCases();
                    ObserveLayerBodies();
                    ObserveMends();
                    ObserveOverlay();
                    PlayCases.Run(gameObject, m_Builder);
                }
            }
            if (m_Frame == 2)
                ObserveMarkers();
            if (m_Saves == null && Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "saves")
                m_Saves = new SaveRound(m_Builder, m_Seed);
            if (m_Saves != null)
                m_Saves.Frame(m_Frame);
            if (m_SaveKill == null && Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "savekill")
                m_SaveKill = new SaveKillRound(m_Builder);
            if (m_SaveKill != null)
                m_SaveKill.Frame(m_Frame);
            if (m_Replay == null && Environment.GetEnvironmentVariable("VEXIL_OBSERVE") == "replay")
                m_Replay = new ReplayRound(m_Builder, Environment.GetEnvironmentVariable("VEXIL_REPLAY") ?? "0");
            if (m_Replay != null)
                m_Replay.Frame(m_Frame);
            if (m_Settled == null)
            {
                m_Elapsed += Time.deltaTime;
                if (m_Elapsed >= TowerBlocks.kSettleSeconds)
                {
                    m_Settled = new Vector3[m_Builder.blockRecords.Length];
                    for (int i = 0; i < m_Settled.Length; ++i)
                        m_Settled[i] = m_Builder.blockRecords[i].gameObject.transform.position;
                }
            }
        }

        // The next round's tower: the one standing taken down and built again
        // from the next seed, as the observer's set-up builds it; what is
        // observed of the tower starts again from its first frame.
        private void NextRound()
        {
            if (m_Play != null)
            {
                m_Play.LogResult();
                m_Play = null;
            }
            --m_RoundsLeft;
            m_Seed += m_RoundStep;
            MirelEngine.Random.seed = m_Seed;
            string grades = DealGrades(m_Builder);
            m_Builder.ResetTower();
            while (m_Builder.GetPlacedCount() < m_Builder.totalBlocks)
                m_Builder.PlaceNextBlock();
            m_Frame = 1;
            m_Settled = null;
            m_Elapsed = 0f;
            m_Saves = null;
            Log(new Json("round").Add("seed", m_Seed).Add("grades", grades));
        }

        void OnGUI()
        {
            if (m_ListScreen != null)
                m_ListScreen.Draw();
        }

        void OnApplicationQuit()
        {
            if (m_HudAlternation != null)
                m_HudAlternation.LogResult();
            // The results menu's exit takes the tower down before the quit.
            if (m_PlayLog != null)
                m_PlayLog.LogResultsQuit();
            if (m_Builder == null || m_Builder.blockRecords == null)
                return;
            if (m_Play != null)
                m_Play.LogResult();
            if (m_Replay != null)
                m_Replay.LogQuit();
            if (m_PlayLog != null)
                m_PlayLog.LogResult();
            uint hash = TowerBlocks.kHashStart;
            float furthest = 0f;
            int fused = 0;
            for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
            {
                Transform block = m_Builder.blockRecords[i].gameObject.transform;
                hash = TowerBlocks.HashPose(hash, block.position, block.rotation);
                if (m_Settled != null)
                    furthest = Math.Max(furthest, TowerBlocks.Length(block.position - m_Settled[i]));
            }
            for (int j = 0; j < m_Builder.layerCount; ++j)
                if (m_Builder.layers[j].owner != null && m_Builder.layers[j].owner != m_Builder.layers[j])
                    ++fused;
            Log(new Json("stands").Add("seed", m_Seed).Add("fusing", m_Fusing).Add("frames", m_Frame)
                    .Add("settled", m_Settled != null).Add("furthestCm", furthest * 100f)
                    .Add("fusedLayers", fused).Add("hash", hash.ToString("x8")));
        }

        // ---- observations ----

        private void ObserveBuild()
        {
            StringBuilder axes = new StringBuilder();
            int[] counts = new int[8];
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                // A block's length runs along its local x axis.
                Vector3 along = layer.blocks[0].gameObject.transform.TransformDirection(new Vector3(1f, 0f, 0f));
                axes.Append(Math.Abs(along.z) > Math.Abs(along.x) ? 'z' : 'x');
            }
            for (int i = 0; i < TowerBuilder.blockVisualTable.Length; ++i)
                ++counts[TowerBuilder.blockVisualTable[i]];
            int[] grades = new int[3];
            foreach (BlockRecord block in m_Builder.blockRecords)
                ++grades[block.grade - 1];
            List<string> names = new List<string>();
            foreach (BlockRecord block in m_Builder.blockRecords)
                names.Add(block.gameObject.name);
            Log(new Json("build").Add("placed", m_Builder.GetPlacedCount()).Add("layerCount", m_Builder.layerCount)
                    .Add("buildingLayer", m_Builder.buildingLayer.index)
                    .Add("buildingBlocks", m_Builder.buildingLayer.blockCount).Add("axes", axes.ToString())
                    .Add("visualCounts", counts).Add("gradeCounts", grades)
                    .Add("firstName", names[0]).Add("lastName", names[names.Count - 1])
                    .Add("activeBeforeBuild", m_ActiveBeforeBuild));
        }

        private void ObserveLighting()
        {
            Color ambient = RenderSettings.ambientLight;
            GameObject extras = GameObject.Find("SceneExtras");
            Log(new Json("lighting").Add("platform", SysInfoLibPlugin.SI_GetPlatform())
                    .Add("sceneModel", SceneLighting.SceneObject != null ? SceneLighting.SceneObject.name : "none")
                    .Add("ambient", new float[] { ambient.r, ambient.g, ambient.b, ambient.a })
                    .Add("extrasActive", extras != null));
        }

        private void ObserveBuiltins()
        {
            Json json = new Json("builtins");
            for (int type = 0; type <= 4; ++type)
            {
                GameObject primitive = GameObject.CreatePrimitive((PrimitiveType)type);
                MeshFilter filter = (MeshFilter)primitive.GetComponent(typeof(MeshFilter));
                Mesh mesh = filter != null ? filter.sharedMesh : null;
                Renderer renderer = (Renderer)primitive.GetComponent(typeof(Renderer));
                Material material = renderer != null ? renderer.material : null;
                Vector3 extents = mesh != null ? mesh.bounds.extents : Vector3.zero;
                string name = ((PrimitiveType)type).ToString();
                json.Add(name + "Mesh", mesh != null ? mesh.name : "none")
                    .Add(name + "Vertices", mesh != null ? mesh.vertexCount : 0)
                    .Add(name + "Extents", new float[] { extents.x, extents.y, extents.z })
                    .Add(name + "Material", material != null ? material.name : "none");
                Destroy(primitive);
            }
            // A renderer given no material gets a copy of the default one.
            GameObject bare = new GameObject("BareRenderer");
            Renderer bareRenderer = (Renderer)bare.AddComponent("MeshRenderer");
            Material copy = bareRenderer.material;
            json.Add("bareMaterial", copy != null ? copy.name : "none");
            Destroy(bare);
            Log(json);
        }

        private void ObserveMarkers()
        {
            GameObject extras = GameObject.Find("SceneExtras");
            bool found = extras != null;
            bool enabled = found && ((SelfDisabler)extras.GetComponent(typeof(SelfDisabler))).enabled;
            Log(new Json("markers").Add("found", found).Add("selfDisablerEnabled", enabled));
        }

        // A layer made of copies of real blocks' records (so the geometry is
        // the tower's), with the given grades, at the index of a layer
        // below the top.
        private LayerRecord CaseLayer(int index, int[] slots, int[] grades)
        {
            LayerRecord real = m_Builder.layers[index];
            LayerRecord layer = new LayerRecord();
            layer.index = index;
            layer.blocks = new BlockRecord[3];
            layer.blockCount = slots.Length;
            for (int k = 0; k < slots.Length; ++k)
            {
                BlockRecord block = new BlockRecord();
                block.gameObject = real.blocks[slots[k]].gameObject;
                block.index = real.blocks[slots[k]].index;
                block.slot = k;
                block.layerIndex = index;
                block.grade = grades[k];
                layer.blocks[k] = block;
            }
            return layer;
        }

        private void LogClasses(string name, LayerRecord layer)
        {
            int[] classes = new int[layer.blockCount];
            float[] statics = new float[layer.blockCount], dynamics = new float[layer.blockCount];
            for (int k = 0; k < layer.blockCount; ++k)
            {
                classes[k] = layer.blocks[k].frictionClass;
                PhysicMaterial material = layer.blocks[k].gameObject.collider.material;
                statics[k] = material.staticFriction;
                dynamics[k] = material.dynamicFriction;
            }
            Log(new Json("classes").Add("case", name).Add("classes", classes).Add("static", statics)
                    .Add("dynamic", dynamics));
        }

        private void RunCase(string name, int index, int[] slots, int[] grades)
        {
            LayerRecord layer = CaseLayer(index, slots, grades);
            m_Builder.CheckCentreSupport(layer);
            m_Builder.AssignFrictionClasses(layer);
            m_Builder.ApplyLayerFriction(layer);
            LogClasses(name, layer);
        }

        private void ObserveFrictionCases()
        {
            // Slot 1 of a built layer lies nearest its centre and under the
            // centre of the layer above; slots 0 and 2 lie a block width off.
            RunCase("one block", 4, new int[] { 0 }, new int[] { 1 });
            RunCase("two, the carrier best", 4, new int[] { 1, 0 }, new int[] { 3, 1 });
            RunCase("two, none under the centre", 4, new int[] { 0, 2 }, new int[] { 3, 1 });
            RunCase("three equal", 4, new int[] { 0, 1, 2 }, new int[] { 2, 2, 2 });
            RunCase("3-2-3", 4, new int[] { 0, 1, 2 }, new int[] { 3, 2, 3 });
            RunCase("2-3-1", 4, new int[] { 0, 1, 2 }, new int[] { 2, 3, 1 });

            // The middle block leaves layer 5: the last block takes its slot.
            LayerRecord layer = m_Builder.layers[5];
            BlockRecord middle = layer.blocks[1], last = layer.blocks[2];
            m_Builder.RemoveBlockFromLayer(middle);
            middle.layerIndex = -1;
            PhysicMaterial removed = middle.gameObject.collider.material;
            Log(new Json("removal").Add("blockCount", layer.blockCount).Add("slot1Is", layer.blocks[1] == last)
                    .Add("movedSlot", last.slot).Add("removedStatic", removed.staticFriction)
                    .Add("removedDynamic", removed.dynamicFriction));
            LogClasses("after removal", layer);

            // The top completed layer keeps the top frictions whatever its classes.
            LayerRecord top = m_Builder.layers[m_Builder.layerCount - 1];
            for (int k = 0; k < top.blockCount; ++k)
                top.blocks[k].frictionClass = 3 - k;
            m_Builder.ApplyLayerFriction(top);
            LogClasses("top layer", top);
        }

        private void ObserveLayerBodies()
        {
            // A layer body of three blocks.
            LayerRecord three = m_Builder.layers[2];
            m_TowerBlock.MergeLayer(three);
            three.merged = true;
            Rigidbody root = three.root.gameObject.rigidbody;
            Vector3 inertia = root.inertiaTensor;
            Log(new Json("layerBody").Add("blocks", 3).Add("mass", root.mass)
                    .Add("inertia", new float[] { inertia.x, inertia.y, inertia.z })
                    .Add("rootSlot", three.root.slot).Add("passengers", three.passengers)
                    .Add("height", m_Builder.blockHeight));

            // Layer 5 has two blocks after the removal case: its first is the root.
            LayerRecord two = m_Builder.layers[5];
            m_TowerBlock.MergeLayer(two);
            two.merged = true;
            Log(new Json("layerBody").Add("blocks", 2).Add("mass", two.root.gameObject.rigidbody.mass)
                    .Add("rootIsFirst", two.root == two.blocks[0]).Add("passengers", two.passengers));

            // Layers 8 to 10 fused into one run: the proxy takes the mean
            // friction of the top layer's blocks.
            LayerRecord baseLayer = m_Builder.layers[8], topLayer = m_Builder.layers[10];
            TowerBuilder.SetBlockFriction(topLayer.blocks[0], 0.2f, 0.1f);
            TowerBuilder.SetBlockFriction(topLayer.blocks[1], 0.3f, 0.2f);
            TowerBuilder.SetBlockFriction(topLayer.blocks[2], 0.7f, 0.6f);
            m_TowerBlock.FuseLayers(8, 11, 10);
            PhysicMaterial proxy = TowerBlock.proxies[8].collider.material;
            Rigidbody carrier = baseLayer.root.gameObject.rigidbody;
            Log(new Json("run").Add("runTop", baseLayer.runTop).Add("hasProxy", baseLayer.hasProxy)
                    .Add("mass", carrier.mass).Add("passengers", baseLayer.passengers)
                    .Add("proxyStatic", proxy.staticFriction).Add("proxyDynamic", proxy.dynamicFriction)
                    .Add("proxyActive", TowerBlock.proxies[8].active));

            // Released, a passenger of a layer that was no layer body of its
            // own keeps the velocity of the body that carried it.
            carrier.velocity = new Vector3(0.25f, 0f, -0.5f);
            GameObject passenger = m_Builder.layers[9].blocks[0].gameObject;
            m_TowerBlock.ReleaseRun(baseLayer);
            Vector3 velocity = passenger.rigidbody.velocity;
            Log(new Json("release").Add("velocity", new float[] { velocity.x, velocity.y, velocity.z })
                    .Add("runTop", baseLayer.runTop).Add("hasProxy", baseLayer.hasProxy)
                    .Add("topOwnerIsNull", topLayer.owner == null).Add("parentIsNull", passenger.transform.parent == null)
                    .Add("proxyActive", TowerBlock.proxies[8].active));
        }

        private void ObserveMends()
        {
            // The layer being filled is empty: it has no centre, and the top
            // completed layer under it counts every block as carrying.
            LayerRecord empty = m_Builder.buildingLayer;
            Vector3 centre;
            bool hasCentre = m_Builder.TryLayerCentre(empty, out centre);
            LayerRecord top = m_Builder.layers[m_Builder.layerCount - 1];
            m_Builder.CheckCentreSupport(top);
            int carrying = 0;
            for (int k = 0; k < top.blockCount; ++k)
                carrying += top.blocks[k].offCentre == 0 ? 1 : 0;

            // A plain layer body released gives up its merged state.
            LayerRecord plain = m_Builder.layers[12];
            m_TowerBlock.MergeLayer(plain);
            plain.merged = true;
            m_TowerBlock.ReleaseLayer(plain);
            bool plainMerged = plain.merged, plainHasRoot = plain.root != null;

            // A run up to the empty layer being filled: fused without it.
            int topIndex = m_Builder.layerCount;
            m_TowerBlock.FuseLayers(topIndex - 2, topIndex + 1, 10);
            LayerRecord runBase = m_Builder.layers[topIndex - 2];
            bool finite = true;
            foreach (BlockRecord block in m_Builder.blockRecords)
            {
                Vector3 p = block.gameObject.transform.position;
                finite &= !(float.IsNaN(p.x) || float.IsNaN(p.y) || float.IsNaN(p.z));
            }
            PhysicMaterial proxy = TowerBlock.proxies[runBase.index].collider.material;

            // A block pushed out of its layer keeps its old layer index until
            // it is placed again; removing it a second time (a replay after
            // the tower was restored with the block on its way) must not
            // drop a block that still lies in the layer.
            string removals = RemoveTwice(m_Builder.layers[6], 1);
            Log(new Json("mend").Add("removedTwice", removals).Add("emptyHasCentre", hasCentre).Add("emptyCentreX", centre.x)
                    .Add("topCarrying", carrying).Add("plainMerged", plainMerged).Add("plainHasRoot", plainHasRoot)
                    .Add("runTop", runBase.runTop).Add("proxyStaticFinite", !float.IsNaN(proxy.staticFriction))
                    .Add("positionsFinite", finite));
        }

        // The layer's blocks (by index) before, after removing the block of
        // a slot and after removing it again: "a b c || a c | a c"; the
        // layer is then put back as it was.
        private string RemoveTwice(LayerRecord layer, int slot)
        {
            BlockRecord[] blocks = (BlockRecord[])layer.blocks.Clone();
            int count = layer.blockCount;
            BlockRecord removed = layer.blocks[slot];
            string before = Members(layer);
            m_Builder.RemoveBlockFromLayer(removed);
            string text = Members(layer);
            m_Builder.RemoveBlockFromLayer(removed);
            text += " | " + Members(layer);
            for (int k = 0; k < count; ++k)
            {
                layer.blocks[k] = blocks[k];
                blocks[k].slot = k;
            }
            layer.blockCount = count;
            m_Builder.CheckCentreSupport(layer);
            m_Builder.AssignFrictionClasses(layer);
            m_Builder.ApplyLayerFriction(layer);
            return before + " || " + text;
        }

        private static string Members(LayerRecord layer)
        {
            string text = "";
            for (int k = 0; k < layer.blockCount; ++k)
                text += (k > 0 ? " " : "") + layer.blocks[k].index;
            return text;
        }

        private void ObserveOverlay()
        {
            Renderer renderer = TowerBuilder.RendererOf(SceneLighting.OverlayObject);
            SceneLighting.HideOverlay();
            bool hiddenDraws = renderer.enabled;
            SceneLighting.FadeInOverlay();
            Color c = renderer.material.color;
            Log(new Json("overlay").Add("colour", new float[] { c.r, c.g, c.b, c.a }).Add("hiddenDraws", hiddenDraws)
                    .Add("fadedDraws", renderer.enabled));
        }

        // ---- JSON lines ----

        // A new deal of the blocks' grades (their friction layout), as a
        // tower built from the start gets: a restart keeps the first build's
        // grades, so each seed that follows another in one player deals its
        // own before the tower is built again. Returns the layout, a digit a
        // block, for the log.
        internal static string DealGrades(TowerBuilder builder)
        {
            builder.ShuffleBlockTables();
            char[] layout = new char[builder.blockRecords.Length];
            for (int i = 0; i < builder.blockRecords.Length; ++i)
            {
                builder.blockRecords[i].grade = TowerBuilder.blockGradeTable[i] + 1;
                layout[i] = (char)('0' + builder.blockRecords[i].grade);
            }
            return new string(layout);
        }

        internal static void Log(Json line)
        {
            Debug.Log(line.ToString());
        }

        internal class Json
        {
            private readonly StringBuilder m_Text = new StringBuilder();

            public Json(string observation)
            {
                m_Text.Append("{\"observation\": \"").Append(observation).Append('"');
            }

            private Json Key(string key)
            {
                m_Text.Append(", \"").Append(key).Append("\": ");
                return this;
            }

            public Json Add(string key, string value)
            {
                Key(key).m_Text.Append('"').Append(value).Append('"');
                return this;
            }

            public Json Add(string key, int value)
            {
                Key(key).m_Text.Append(value.ToString(CultureInfo.InvariantCulture));
                return this;
            }

            public Json Add(string key, bool value)
            {
                Key(key).m_Text.Append(value ? "true" : "false");
                return this;
            }

            public Json Add(string key, float value)
            {
                Key(key).m_Text.Append(Number(value));
                return this;
            }

            public Json Add(string key, int[] values)
            {
                Key(key).m_Text.Append('[');
                for (int i = 0; i < values.Length; ++i)
                    m_Text.Append(i > 0 ? ", " : "").Append(values[i].ToString(CultureInfo.InvariantCulture));
                m_Text.Append(']');
                return this;
            }

            public Json Add(string key, string[] values)
            {
                Key(key).m_Text.Append('[');
                for (int i = 0; i < values.Length; ++i)
                    m_Text.Append(i > 0 ? ", " : "").Append('"').Append(values[i]).Append('"');
                m_Text.Append(']');
                return this;
            }

            public Json Add(string key, bool[] values)
            {
                Key(key).m_Text.Append('[');
                for (int i = 0; i < values.Length; ++i)
                    m_Text.Append(i > 0 ? ", " : "").Append(values[i] ? "true" : "false");
                m_Text.Append(']');
                return this;
            }

            public Json Add(string key, float[] values)
            {
                Key(key).m_Text.Append('[');
                for (int i = 0; i < values.Length; ++i)
                    m_Text.Append(i > 0 ? ", " : "").Append(Number(values[i]));
                m_Text.Append(']');
                return this;
            }

            // Not a number is not JSON: it is written as a string.
            private static string Number(float value)
            {
                if (float.IsNaN(value) || float.IsInfinity(value))
                    return "\"" + value.ToString(CultureInfo.InvariantCulture) + "\"";
                return value.ToString("R", CultureInfo.InvariantCulture);
            }

            public override string ToString()
            {
                return m_Text.ToString() + "}";
            }
        }
    }
}
