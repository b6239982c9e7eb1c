using MirelEngine;

namespace Vexil
{
    // The tall backdrop of a front-end page: an optional top cap, a number of
    // identical middle tiles and an optional bottom cap drawn under each
    // other, tilted about a pivot when wanted. The pieces live in an inner
    // list used as a container: its ScrollBy moves them all together. Area is
    // the top cap's rectangle as the screen gave it.
    public class GuiImageStrip : GuiWidget
    {
        public GuiScrollList List;
        public Vector2 Pivot;
        public float Angle;
        public float SeamStep;
        public int TileCount;
        public float TotalHeight;
        public bool HasTopCap;
        public bool HasBottomCap;
        // What the middle tiles draw with (null: the GUI's blending
        // material); kept when the strip is rebuilt.
        public Material TileMaterial;
        // A picture of TileRunSlices tiles under each other, each drawn
        // texel for pixel: the tiles on the screen are then drawn from it,
        // as many at once as it holds, in place of one by one. Kept when
        // the strip is rebuilt.
        public Texture TileRun;
        public int TileRunSlices;
        // Screen rectangles (whole GUI pixels) that something drawn after the
        // strip covers with opaque pixels: the middle tiles of an unturned
        // strip are not drawn there. Kept when the strip is rebuilt.
        public Rect[] TileHoles;

        public GuiImageStrip(float x, float y, float width, float height, int tileCount, float angle,
                             Texture topCap, Texture tile, Texture bottomCap, bool hasTopCap)
        {
            Begin(x, y, width, height, tileCount, angle);
            HasBottomCap = true;
            Vector2 scale = GuiMetrics.Scale;
            if (hasTopCap)
            {
                List.AddItem(new GuiImage(x, y, width, height, topCap));
                y += topCap.height * scale.y;
                Pivot.y = y;
                TotalHeight = topCap.height * scale.y;
                HasTopCap = true;
            }
            else
            {
                HasTopCap = false;
            }
            Pivot.y += (tileCount * tile.height + bottomCap.height) * scale.y / 2f;
            y = AddTiles(x, y, tile, tileCount);
            List.AddItem(new GuiImage(x, y, bottomCap.width * scale.x, bottomCap.height * scale.y, bottomCap));
            TotalHeight += bottomCap.height * scale.y;
        }

        // Tiles only, without caps.
        public GuiImageStrip(float x, float y, float width, float height, int tileCount, float angle, Texture tile)
        {
            Begin(x, y, width, height, tileCount, angle);
            HasTopCap = false;
            HasBottomCap = false;
            Pivot.y = tileCount * tile.height * GuiMetrics.Scale.y / 2f;
            AddTiles(x, y, tile, tileCount);
        }

        private void Begin(float x, float y, float width, float height, int tileCount, float angle)
        {
            SeamStep = Mathf.Abs(angle) > 0f ? -1f : 0f;
            TotalHeight = 0f;
            // A screen-sized container: its scroll gate is always open.
            GuiElementOutput output = GuiElementOutput.Current;
            List = new GuiScrollList(0f, 0f, output.ScreenWidth(), output.ScreenHeight(), tileCount + 2);
            Area = new Rect(x, y, width, height);
            Angle = angle;
            TileCount = tileCount;
            Pivot = new Vector2(x + width / 2f, 0f);
        }

        private float AddTiles(float x, float y, Texture tile, int tileCount)
        {
            Vector2 scale = GuiMetrics.Scale;
            float w = tile.width * scale.x, h = tile.height * scale.y;
            for (int i = 0; i < tileCount; ++i)
            {
                List.AddItem(new GuiImage(x, y, w, h, tile));
                y += h;
                TotalHeight += h;
            }
            return y;
        }

        // The images move by whole pixels (the list truncates); Area keeps the
        // exact offset. The pivot stays.
        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            List.ScrollBy(offset);
        }

        // A tilted strip raises each piece after the first by one more pixel
        // than the one above it, so that no seam shows between them; the
        // pieces are put back after drawing.
        public override void Draw()
        {
            if (!Visible)
                return;
            // An unturned strip leaves the GUI matrix (whose setting sets the
            // device's viewport and projection again) alone.
            if (Angle == 0f && SeamStep == 0f)
            {
                if (TileRun != null && TileRunSlices > 0)
                    DrawWithTileRuns();
                else if (TileHoles != null && TileHoles.Length > 0)
                    DrawAroundTileHoles();
                else
                    List.Draw();
                return;
            }
            Matrix4x4 saved = GUI.matrix;
            GUIUtility.RotateAroundPivot(Angle, Pivot);
            if (SeamStep < 0f)
                ShiftPieces(SeamStep);
            try
            {
                List.Draw();
            }
            finally
            {
                if (SeamStep < 0f)
                    ShiftPieces(-SeamStep);
                GUI.matrix = saved;
            }
        }

        // The strip draws from its top cap down to its bottom cap, not only
        // in Area (the top cap): a list that culled it by Area would drop
        // the whole strip once the top cap left the screen. A tilted strip
        // reaches further up and down at its sides, and its pieces are
        // raised for the seams.
        public override Rect DrawnBounds()
        {
            if (List.ItemCount < 1)
                return Area;
            float top = Area.y, bottom = Area.y + Area.height;
            for (int i = 0; i < List.ItemCount; ++i)
            {
                Rect piece = List.Items[i].Area;
                top = Mathf.Min(top, piece.y);
                bottom = Mathf.Max(bottom, piece.y + piece.height);
            }
            if (Angle != 0f || SeamStep != 0f)
            {
                float reach = Area.width * Mathf.Abs((float)System.Math.Sin(Angle * System.Math.PI / 180.0)) + List.ItemCount;
                top -= reach;
                bottom += reach;
            }
            return new Rect(Area.x, top, Area.width, bottom - top);
        }

        private void ShiftPieces(float step)
        {
            for (int i = 1; i < List.ItemCount; ++i)
                List.Items[i].Area.y += i * step;
        }

        // New pictures in the old pieces' sizes.
        public virtual void Rebuild(Texture topCap, Texture tile, Texture bottomCap, int tileCount)
        {
            int count = List.ItemCount;
            Vector2 topSize = Vector2.zero, bottomSize = Vector2.zero, tileSize = Vector2.zero;
            if (HasTopCap && count > 0)
                topSize = SizeOf(0);
            if (HasBottomCap && count > 0)
                bottomSize = SizeOf(count - 1);
            int firstTile = HasTopCap ? 1 : 0;
            if (TileCount >= 1 && firstTile < count)
                tileSize = SizeOf(firstTile);

            SeamStep = Mathf.Abs(Angle) > 0f ? -1f : 0f;
            TotalHeight = 0f;
            List.Clear(tileCount + 2);
            TileCount = tileCount;
            HasBottomCap = bottomCap != null;
            HasTopCap = topCap != null;
            Pivot = new Vector2(Area.x + Area.width / 2f, 0f);
            float y = Area.y;
            if (HasTopCap)
            {
                List.AddItem(new GuiImage(Area.x, Area.y, Area.width, Area.height, topCap));
                y += topSize.y;
                Pivot.y = y;
                TotalHeight = topSize.y;
            }
            Pivot.y += (tileCount * tileSize.y + bottomSize.y) / 2f;
            for (int i = 0; i < tileCount; ++i)
            {
                GuiImage piece = new GuiImage(Area.x, y, tileSize.x, tileSize.y, tile);
                piece.Material = TileMaterial;
                List.AddItem(piece);
                y += tileSize.y;
                TotalHeight += tileSize.y;
            }
            if (HasBottomCap)
            {
                List.AddItem(new GuiImage(Area.x, y, bottomSize.x, bottomSize.y, bottomCap));
                TotalHeight += bottomSize.y;
            }
        }

        public virtual void SetTileRun(Texture run, int slices)
        {
            TileRun = run;
            TileRunSlices = run != null ? slices : 0;
        }

        // As List.Draw does, but the tiles on the screen go in runs of up to
        // TileRunSlices, each drawn from the top of the run picture over the
        // run's tiles: the same pixels in fewer draws.
        private void DrawWithTileRuns()
        {
            float screenHeight = GuiElementOutput.Current.ScreenHeight();
            int first = HasTopCap ? 1 : 0, end = Mathf.Min(first + TileCount, List.ItemCount);
            for (int i = 0; i < List.ItemCount; ++i)
            {
                GuiWidget piece = List.Items[i];
                if (!OnScreen(piece.Area, screenHeight))
                    continue;
                if (i < first || i >= end || !piece.Visible)
                {
                    piece.Draw();
                    continue;
                }
                int last = i;
                while (last + 1 < end && last + 1 - i < TileRunSlices && List.Items[last + 1].Visible &&
                       OnScreen(List.Items[last + 1].Area, screenHeight))
                    ++last;
                Rect top = piece.Area, bottom = List.Items[last].Area;
                Rect run = new Rect(top.x, top.y, top.width, bottom.y + bottom.height - top.y);
                float share = (last - i + 1) / (float)TileRunSlices;
                GuiImage tile = (GuiImage)piece;
                DrawTileOutsideHoles(run, TileRun, new Rect(0f, 1f - share, 1f, share), tile.Tint, TileMaterial);
                i = last;
            }
        }

        // As List.Draw does, but each middle tile only outside the holes.
        private void DrawAroundTileHoles()
        {
            int first = HasTopCap ? 1 : 0, end = Mathf.Min(first + TileCount, List.ItemCount);
            for (int i = 0; i < List.ItemCount; ++i)
            {
                GuiImage tile = List.Items[i] as GuiImage;
                if (i < first || i >= end || tile == null || !tile.Visible || tile.Angle != 0f)
                    List.Items[i].Draw();
                else
                    DrawTileOutsideHoles(tile.Area, tile.Texture, tile.UvRect, tile.Tint, tile.Material);
            }
        }

        // The source rectangle of the texture into the area, but for the
        // holes: the parts around them, each with its part of the source.
        // The parts are cut from the area as the device rounds its edges to
        // whole pixels, so that each pixel shows the texel it showed drawn
        // whole.
        private void DrawTileOutsideHoles(Rect area, Texture texture, Rect source, Color tint, Material material)
        {
            if (TileHoles == null || TileHoles.Length == 0)
            {
                GuiImage.DrawTexture(true, area, area, texture, source, tint, 0f, material);
                return;
            }
            float x0 = Mathf.Floor(area.x + 0.5f), x1 = Mathf.Floor(area.x + area.width + 0.5f);
            float y0 = Mathf.Floor(area.y + 0.5f), y1 = Mathf.Floor(area.y + area.height + 0.5f);
            if (x1 <= x0 || y1 <= y0)
                return;
            Rect whole = new Rect(x0, y0, x1 - x0, y1 - y0);
            var parts = new System.Collections.Generic.List<Rect>();
            parts.Add(whole);
            foreach (Rect hole in TileHoles)
                parts = CutRect(parts, hole);
            foreach (Rect part in parts)
            {
                Rect from = new Rect(source.x + source.width * (part.x - whole.x) / whole.width,
                                     source.y + source.height * (whole.bottom - part.bottom) / whole.height,
                                     source.width * part.width / whole.width, source.height * part.height / whole.height);
                GuiImage.DrawTexture(true, part, part, texture, from, tint, 0f, material);
            }
        }

        // The rectangles without the hole: each that meets it gives the bands
        // above and below it and the parts beside it.
        public static System.Collections.Generic.List<Rect> CutRect(System.Collections.Generic.List<Rect> rects,
                                                                    Rect hole)
        {
            var kept = new System.Collections.Generic.List<Rect>();
            foreach (Rect r in rects)
            {
                float hx0 = Mathf.Max(r.x, hole.x), hx1 = Mathf.Min(r.right, hole.right);
                float hy0 = Mathf.Max(r.y, hole.y), hy1 = Mathf.Min(r.bottom, hole.bottom);
                if (hx1 <= hx0 || hy1 <= hy0)
                {
                    kept.Add(r);
                    continue;
                }
                if (hy0 > r.y)
                    kept.Add(new Rect(r.x, r.y, r.width, hy0 - r.y));
                if (hx0 > r.x)
                    kept.Add(new Rect(r.x, hy0, hx0 - r.x, hy1 - hy0));
                if (hx1 < r.right)
                    kept.Add(new Rect(hx1, hy0, r.right - hx1, hy1 - hy0));
                if (hy1 < r.bottom)
                    kept.Add(new Rect(r.x, hy1, r.width, r.bottom - hy1));
            }
            return kept;
        }

        private static bool OnScreen(Rect area, float screenHeight)
        {
            return area.y < screenHeight && area.y + area.height > 0f;
        }

        // The middle tiles draw with the material from now on: a material
        // without blending for tiles whose alpha is 1 everywhere, so that
        // the pixels under them are not read back to mix in nothing of them.
        public virtual void SetTileMaterial(Material material)
        {
            TileMaterial = material;
            int first = HasTopCap ? 1 : 0;
            for (int i = first; i < first + TileCount && i < List.ItemCount; ++i)
                ((GuiImage)List.Items[i]).Material = material;
        }

        // The screen pixels that the middle tiles draw, as the drawing
        // rounds their edges, and false when they draw none: the strip
        // hidden, turned or without tiles.
        public virtual bool GetTilePixels(out Rect pixels)
        {
            pixels = new Rect(0f, 0f, 0f, 0f);
            int first = HasTopCap ? 1 : 0, last = first + TileCount - 1;
            if (!Visible || Angle != 0f || TileCount < 1 || last >= List.ItemCount)
                return false;
            Rect top = List.Items[first].Area, bottom = List.Items[last].Area;
            float x0 = Mathf.Floor(top.x + 0.5f), x1 = Mathf.Floor(top.x + top.width + 0.5f);
            float y0 = Mathf.Floor(top.y + 0.5f), y1 = Mathf.Floor(bottom.y + bottom.height + 0.5f);
            if (x1 <= x0 || y1 <= y0)
                return false;
            pixels = new Rect(x0, y0, x1 - x0, y1 - y0);
            return true;
        }

        private Vector2 SizeOf(int index)
        {
            Rect r = ((GuiImage)List.Items[index]).GetRect();
            return new Vector2(r.width, r.height);
        }

        // The pieces from the first tile to the last are restacked, each but
        // the last taking the new height; the top cap stays as it is.
        public virtual void SetTileHeight(float height)
        {
            if (TileCount <= 0)
                return;
            int first = HasTopCap ? 1 : 0;
            int last = List.ItemCount - 1;
            for (int i = first; i <= last; ++i)
            {
                GuiWidget piece = List.Items[i];
                if (i > first)
                {
                    Rect previous = List.Items[i - 1].Area;
                    piece.Area.y = previous.y + previous.height;
                }
                if (i < last)
                    piece.Area.height = height;
            }
        }

        public virtual void Restack(Vector2 origin)
        {
            for (int i = 0; i < List.ItemCount; ++i)
            {
                GuiWidget piece = List.Items[i];
                if (i == 0)
                {
                    piece.Area.x = origin.x;
                    piece.Area.y = origin.y;
                }
                else
                {
                    Rect previous = List.Items[i - 1].Area;
                    piece.Area.x = origin.x;
                    piece.Area.y = previous.y + previous.height;
                }
            }
        }

        public virtual float GetTotalHeight()
        {
            return TotalHeight;
        }
    }
}
