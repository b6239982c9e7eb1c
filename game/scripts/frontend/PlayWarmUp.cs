using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // Play's first frames draw with states the loading splash never drew:
    // the tower's blocks (lit, with the wood picture, batched several to a
    // draw) and the heads-up display's pictures (the start banner and, in a
    // newcomer's first game, the tutorial's). The software rasteriser makes
    // its code for a state the first time it draws with it, which on a run
    // with an empty shader cache took most of play's first frame, and the
    // pictures were read from the data there too. So once the play level
    // has loaded, behind the splash (whose picture covers the whole view),
    // two of the tower's block visuals and those pictures are shown for one
    // frame through the same cameras, meshes, materials and layers as in
    // play, and then taken away; the pictures stay loaded for play's own
    // loads to find. Play itself is untouched: the copies are objects of
    // their own, gone before the first played frame.
    public class PlayWarmUp
    {
        // How far in front of the main camera the blocks stand: inside its
        // view, so that it draws them.
        public const float kDistance = 6f;
        // Two, so that the camera batches them as it batches the tower.
        public const int kBlocks = 2;

        // The heads-up display's pictures that play's first frames load and
        // draw; the tutorial's only in a game that shows it.
        public static readonly string[] kPictures = { QuadMarkerSpawner.kBannerTexture };
        public static readonly string[] kTutorialPictures = { HintOverlay.kPicturePath + "1", HintOverlay.kFingerPath,
                                                              HintOverlay.kPressPath };

        private GameObject[] m_Blocks;
        private readonly List<ImageQuad> m_Pictures = new List<ImageQuad>();
        private bool m_Shown;
        private bool m_Done;

        // Called each frame while the splash waits on a loaded play level:
        // shows the copies in the first frame the tower's set-up has run,
        // takes them away in the next.
        public void Step(GameObject field, ApplicationController app)
        {
            if (m_Done)
                return;
            if (m_Shown)
            {
                End();
                return;
            }
            TowerBuilder builder = field != null ? (TowerBuilder)field.GetComponent(typeof(TowerBuilder)) : null;
            Camera eye = Camera.main;
            if (builder == null || builder.blockPrefabs == null || builder.blockPrefabs.Length == 0 ||
                builder.blockPrefabs[0] == null || eye == null)
                return;
            ShowBlocks(builder, eye.transform);
            ShowPictures(kPictures);
            if (app != null && TutorialDue(app))
                ShowPictures(kTutorialPictures);
            m_Shown = true;
        }

        // Takes the copies away at once (a game that starts before the next
        // frame must not see them).
        public void End()
        {
            m_Done = true;
            if (m_Blocks != null)
            {
                foreach (GameObject block in m_Blocks)
                {
                    if (block == null)
                        continue;
                    block.active = false;
                    Object.Destroy(block);
                }
                m_Blocks = null;
            }
            foreach (ImageQuad picture in m_Pictures)
            {
                picture.gameObject.active = false;
                Object.Destroy(picture.gameObject);
            }
            m_Pictures.Clear();
        }

        // Whether the game about to start shows the tutorial: a newcomer's
        // (the profile's flag unset), unless it is a game of two players on
        // one device, as the gameplay controller decides.
        private static bool TutorialDue(ApplicationController app)
        {
            return !ProfileManager.GetFlag7() && !app.IsDuoModeA();
        }

        // As the tower builds its blocks: a visual at full size, turned as
        // a block may be, made active.
        private void ShowBlocks(TowerBuilder builder, Transform eye)
        {
            m_Blocks = new GameObject[kBlocks];
            Vector3 ahead = eye.position + eye.forward * kDistance;
            for (int i = 0; i < kBlocks; ++i)
            {
                GameObject prefab = i < builder.blockPrefabs.Length && builder.blockPrefabs[i] != null
                                       ? builder.blockPrefabs[i]
                                       : builder.blockPrefabs[0];
                GameObject block =
                    (GameObject)Object.Instantiate(prefab, ahead + new Vector3(0f, 0.5f * i, 0f), eye.rotation);
                block.name = "PlayWarmUpBlock";
                block.transform.localScale = Vector3.one;
                block.active = true;
                m_Blocks[i] = block;
            }
        }

        // Each picture as the heads-up display shows it: an image quad in
        // its layer, which the display's camera draws. A picture the data
        // lacks is passed over (its user says so when it loads it).
        private void ShowPictures(string[] names)
        {
            Vector2 scale = ApplicationController.layoutScale;
            foreach (string name in names)
            {
                Texture2D picture = (Texture2D)Resources.Load(name, typeof(Texture2D));
                if (picture == null)
                    continue;
                ImageQuad quad = QuadBuilder.CreateImageQuad(picture, HintOverlay.quadLayer, scale.x, scale.y);
                quad.gameObject.name = "PlayWarmUpPicture";
                quad.gameObject.transform.position = new Vector3(0.25f, 0.25f, HintOverlay.kZ);
                quad.gameObject.active = true;
                m_Pictures.Add(quad);
            }
        }
    }
}
