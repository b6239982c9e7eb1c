using System;
using MirelEngine;

namespace Vexil
{
    // A banner in the middle of the screen for one second of game time: one
    // of six strips of one picture (the streak and rank banners) or the
    // shield badge of another. It swells to one and a half times its size
    // and shrinks again while it bobs up and down; a one-quad mesh drawn
    // with a matrix, nothing else of the screen touched. The game HUD starts
    // it (SetLevel) and draws it once a frame (DrawEffect).
    public class HudMeshEffect : MonoBehaviour
    {
        public const string kBannerMaterialPath = "Hud/BannerMaterial";
        public const string kBadgeMaterialPath = "Hud/BadgeMaterial";
        public const int kLevels = 7;
        public const int kBadge = 6;
        public const float kEndTime = 2f;
        // Six strips 85 pixels high from the top of a 512-wide picture; the
        // badge is the right half of the lower half of its own.
        private static readonly float[,] kRects = { { 0, 427, 512, 512 }, { 0, 342, 512, 427 }, { 0, 257, 512, 342 },
                                                    { 0, 172, 512, 257 }, { 0, 87, 512, 172 }, { 0, 2, 512, 87 },
                                                    { 256, 0, 512, 256 } };
        public static readonly Vector3 kCentre = new Vector3(160f, 240f, 4f);
        public static readonly Vector3 kStripSize = new Vector3(320f, 53f, 0f);
        public static readonly Vector3 kBadgeSize = new Vector3(200f, 200f, 0f);

        public PixelRect[] bannerRects;
        public Material bannerMaterial;
        public Material badgeMaterial;
        public QuadMesh bannerMesh;
        public Material drawMaterial;
        public int effectLayer;
        public Camera targetCamera;
        public float animationTime;

        public HudMeshEffect()
        {
            effectLayer = 9;
        }

        void Awake()
        {
            InitialiseEffect();
        }

        public void InitialiseEffect()
        {
            bannerRects = BannerRects();
            bannerMaterial = (Material)Resources.Load(kBannerMaterialPath, typeof(Material));
            badgeMaterial = (Material)Resources.Load(kBadgeMaterialPath, typeof(Material));
            bannerMesh = QuadBuilder.BuildQuadMesh(1, bannerMaterial);
            drawMaterial = bannerMaterial;
            animationTime = 0f;
        }

        public static PixelRect[] BannerRects()
        {
            PixelRect[] rects = QuadBuilder.CreatePixelRects(kLevels);
            for (int k = 0; k < kLevels; ++k)
            {
                rects[k].xMin = kRects[k, 0];
                rects[k].yMin = kRects[k, 1];
                rects[k].xMax = kRects[k, 2];
                rects[k].yMax = kRects[k, 3];
            }
            return rects;
        }

        // Starts banner k (0 to 6) from the beginning; another number is an
        // index error that names it.
        public void SetLevel(int k)
        {
            if (k < 0 || k >= kLevels)
                throw new IndexOutOfRangeException("banner level " + k + " is not one of 0 to 6");
            // Every rectangle is turned into UVs by the strips' picture size.
            QuadBuilder.SetUvFromTexture(bannerMesh, 0, bannerRects[k]);
            if (k == kBadge)
            {
                QuadBuilder.SetQuadCentred(bannerMesh, 0, kCentre, kBadgeSize);
                drawMaterial = badgeMaterial;
            }
            else
            {
                QuadBuilder.SetQuadCentred(bannerMesh, 0, kCentre, kStripSize);
                drawMaterial = bannerMaterial;
            }
            QuadBuilder.UpdateVertices(bannerMesh);
            animationTime = 0f;
        }

        public bool IsRunning()
        {
            return animationTime < kEndTime;
        }

        // Advances the banner by a frame of dt; false once it has ended (and
        // nothing is drawn), else its matrix.
        public bool Advance(float dt, out Matrix4x4 matrix)
        {
            matrix = Matrix4x4.identity;
            if (animationTime >= kEndTime)
                return false;
            animationTime += 2f * dt;
            float scale = (float)Math.Sin(animationTime * 1.4f) * 1.5f;
            float bob = (float)Math.Sin(animationTime * 10f) * 8f;
            matrix = Matrix4x4.TRS(new Vector3(0f, bob, 0f), Quaternion.identityRotation, new Vector3(scale, scale, 1f));
            return true;
        }

        public void DrawEffect()
        {
            Matrix4x4 matrix;
            if (Advance(Time.deltaTime, out matrix))
                Graphics.DrawMesh(bannerMesh.mesh, matrix, drawMaterial, effectLayer, targetCamera);
        }
    }
}
