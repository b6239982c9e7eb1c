using MirelEngine;

namespace Vexil
{
    // The tower's stability watch, run every frame of play: friction off
    // for blocks that tip and back once they settle, layer bodies that
    // start to move given back as separate blocks, blocks that fall off the
    // tower, and a balance sweep from the top down (three layers a frame)
    // that tells whether the part above each layer still rests on it. A fall
    // or a lost balance aims the collapse's tilt and switches the game to
    // its tilting state.
    public partial class TowerBuilder
    {
        // Radians: 14 and 20 degrees.
        public const float kSlideTilt = 0.2443461f, kBreakTilt = 0.34906587f;
        public const float kFallSpeed = -2.5f;
        // A falling block counts only outside the tower's footprint (the
        // blocks are 3 w long): blocks inside it are the sweep's business.
        public const float kFootprintHalf = 1.5f;
        public const float kWobbleGain = 18.8f, kWobbleDecay = 0.9f;
        public const int kSweepStepsPerFrame = 3;

        public void UpdateTower()
        {
            int last = Mathf.Min(layerCount, layers.Length - 1);
            int k = 0;
            while (k <= last)
            {
                LayerRecord layer = layers[k];
                if (IsRunHead(layer))
                {
                    CheckGroupTilt(layer);
                    k = layer.runTop + 1;
                    continue;
                }
                if (!layer.merged && layer.owner == null)
                    UpdateLooseLayer(layer);
                else if (layer.merged && layer.owner == layer && layer.root != null)
                    UpdateGroupedLayer(layer);
                ++k;
            }
            if (!SweepRuns(GameplayController.State))
                return;
            BlockRecord held = BlockDragger.Dragged;
            if (held == null)
            {
                held = picker.SelectedBlock();
                if (held != null && !IsMoving(held.gameObject.rigidbody))
                    held = null;
            }
            // A step that declares the collapse ends the frame's sweep: the
            // steps below it would aim the collapse anew.
            for (int s = 0; s < kSweepStepsPerFrame && SweepRuns(GameplayController.State); ++s)
                BalanceStep(held);
        }

        // The base of a fused run: its body carries the layers up to runTop.
        private static bool IsRunHead(LayerRecord layer)
        {
            return layer.hasProxy && layer.root != null && layer.runTop > layer.index;
        }

        // The balance sweep runs while a turn is played, settles or a
        // replay hands the game back.
        public static bool SweepRuns(int state)
        {
            return state == GameplayController.kForcedCollapse || state == GameplayController.kSettling
                   || state == GameplayController.kPushing || state == GameplayController.kReturning
                   || state == GameplayController.kPlacing;
        }

        public static Vector3 UpAxis(GameObject body)
        {
            Vector4 column = body.transform.localToWorldMatrix.GetColumn(1);
            return new Vector3(column.x, column.y, column.z);
        }

        private static float TiltOf(GameObject body)
        {
            return Mathf.Abs(AngleBetweenUpAxes(UpAxis(body), new Vector3(0f, 1f, 0f)));
        }

        private static void LetSlide(GameObject body)
        {
            PhysicMaterial material = body.collider.material;
            if (material.staticFriction != 0f || material.dynamicFriction != 0f)
            {
                material.staticFriction = 0f;
                material.dynamicFriction = 0f;
            }
            Rigidbody rigidbody = body.rigidbody;
            if (rigidbody.drag != 0f)
                rigidbody.drag = 0f;
        }

        public void UpdateLooseLayer(LayerRecord layer)
        {
            bool prepared = IsPreparedForPush(layer);
            for (int k = 0; k < layer.blockCount; ++k)
            {
                BlockRecord block = layer.blocks[k];
                GameObject body = block.gameObject;
                if (TiltOf(body) > kSlideTilt)
                    LetSlide(body);
                else if (!prepared && block.layerIndex < layerCount
                         && body.collider.material.staticFriction
                                < staticFrictionTable[block.frictionClass] * kClassScale)
                    RestoreBlockFriction(block);
                CheckFall(block);
            }
        }

        // The layers above and below the selected block: the picker lowered
        // their friction for the push or pull (a loose block slides out
        // between frictionless neighbours), and deselecting gives it back.
        // Restoring it here every frame would undo that at the next frame,
        // and the loose block would stay held by its neighbours' grip.
        private bool IsPreparedForPush(LayerRecord layer)
        {
            BlockRecord selected = picker.SelectedBlock();
            if (selected == null || selected.layerIndex < 0)
                return false;
            return layer.index == selected.layerIndex - 1 || layer.index == selected.layerIndex + 1;
        }

        // The frictions that the block's layer gives it.
        private void RestoreBlockFriction(BlockRecord block)
        {
            if (block.layerIndex < layerCount - 1)
                SetBlockFriction(block, staticFrictionTable[block.frictionClass] * kClassScale,
                                 dynamicFrictionTable[block.frictionClass] * kClassScale);
            else
                SetBlockFriction(block, kTopStatic, kTopDynamic);
        }

        // A block falling fast beside the tower, below its top, that nobody
        // holds: the tower goes over towards it from half its height.
        private void CheckFall(BlockRecord block)
        {
            Rigidbody body = block.gameObject.rigidbody;
            Vector3 p = body.position;
            if (body.velocity.y >= kFallSpeed || p.y >= layerCount * blockHeight - blockHeight * 0.5f)
                return;
            if (Mathf.Abs(p.x) <= kFootprintHalf && Mathf.Abs(p.z) <= kFootprintHalf)
                return;
            if (block == picker.SelectedBlock() || GameplayController.State >= GameplayController.kTilting)
                return;
            tiltGravity.SetTiltDirection(new Vector3(p.x, 0f, p.z));
            tiltGravity.SetTiltActive(false);
            tiltGravity.SetTiltLayer(layerCount / 2);
            gameplay.EnterTilting();
        }

        public void UpdateGroupedLayer(LayerRecord layer)
        {
            GameObject body = layer.root.gameObject;
            if (TiltOf(body) > kSlideTilt)
                LetSlide(body);
            if (GameplayController.State != GameplayController.kIdle && body.rigidbody.velocity.length > 1f)
                ResetLayerGroup(layer.index);
        }

        // While the tower falls, a fused run that tips over comes apart into
        // its layers, which come apart as they move.
        public void CheckGroupTilt(LayerRecord layer)
        {
            int state = GameplayController.State;
            if ((state == GameplayController.kTilting || state == GameplayController.kCollapsing)
                && TiltOf(layer.root.gameObject) > kBreakTilt)
                towerBlock.ReleaseRun(layer);
        }

        public static bool IsMoving(Rigidbody body)
        {
            if (body.IsSleeping())
                return false;
            if (body.velocity.squaredLength > 0.01f)
                return true;
            return body.angularVelocity.squaredLength > 0.09f;
        }

        // Gives the layer's blocks back as separate bodies: a fused run from
        // its base, a layer body on its own.
        public void ResetLayerGroup(int index)
        {
            LayerRecord layer = layers[index];
            if (IsRunHead(layer))
                towerBlock.ReleaseRun(layer);
            else if (layer.merged || layer.owner != null)
                towerBlock.ReleaseLayer(layer);
        }

        // ---- the balance sweep ----

        public void ResetBalance()
        {
            balanceCentre = Vector3.zero;
            balanceWeight = 0f;
            balanceCursor = 0;
        }

        public Vector3 LayerCentreWithout(LayerRecord layer, BlockRecord without)
        {
            Vector3 sum = Vector3.zero;
            for (int k = 0; k < layer.blockCount; ++k)
                if (layer.blocks[k] != without)
                    sum += layer.blocks[k].gameObject.rigidbody.position;
            return sum / (layer.blockCount - 1);
        }

        // The layer that holds the block, or -1: a block pushed out of its
        // layer keeps its old layer index until it is placed again.
        public int LayerIndexOf(BlockRecord block)
        {
            int j = block.layerIndex;
            if (j < 0 || j >= layers.Length)
                return -1;
            LayerRecord layer = layers[j];
            for (int k = 0; k < layer.blockCount; ++k)
                if (layer.blocks[k] == block)
                    return j;
            return -1;
        }

        public void AddLayerToBalance(LayerRecord layer, BlockRecord held)
        {
            float w = layer.blockCount * kBlockMass;
            Vector3 c;
            if (held != null && LayerIndexOf(held) == layer.index && layer.blockCount > 1)
            {
                w -= kBlockMass;
                c = LayerCentreWithout(layer, held);
            }
            else
                c = LayerCentre(layer);
            // A layer without weight changes nothing (and divides by nothing).
            if (w <= 0f)
                return;
            balanceWeight += w;
            balanceCentre += (c - balanceCentre) * (w / balanceWeight);
        }

        // One layer of the sweep: the centre of mass of everything from this
        // layer up against the footprint of the layer below. The sweep never
        // goes below layer 1 (the bottom layer rests on the ground) and does
        // not test against a layer without blocks (there is no footprint to fit).
        public void BalanceStep(BlockRecord held)
        {
            if (balanceCursor < 2)
            {
                ResetBalance();
                balanceCursor = layerCount + 1;
                wobble *= kWobbleDecay;
                wobbleRising = false;
            }
            balanceCursor -= 1;
            if (balanceCursor >= layers.Length)
                balanceCursor = layers.Length - 1;
            if (layers[balanceCursor].blockCount == 0)
                balanceCursor -= 1;
            if (balanceCursor < 1)
                return;
            LayerRecord upper = layers[balanceCursor];
            AddLayerToBalance(upper, held);
            LayerRecord lower = layers[balanceCursor - 1];
            if (lower.blockCount == 0 || balanceWeight <= 0f)
                return;
            if (!CheckLayerBalance(upper, lower, balanceCentre)
                && GameplayController.State < GameplayController.kTilting)
                gameplay.EnterTilting();
        }

        public float MaxBlockTilt(LayerRecord layer, Vector3 axis)
        {
            float most = 0f;
            for (int k = 0; k < layer.blockCount; ++k)
                most = Mathf.Max(most, AngleBetweenUpAxes(axis, UpAxis(layer.blocks[k].gameObject)));
            return most;
        }

        public bool CheckLayerBalance(LayerRecord upper, LayerRecord lower, Vector3 p)
        {
            BlockRecord s = FitBoxToLayer(lower);
            Vector3 axis = UpAxis(s.gameObject);
            float t;
            if (upper.index == layerCount || !upper.merged || upper.root == null)
                t = MaxBlockTilt(upper, axis);
            else
                t = AngleBetweenUpAxes(axis, UpAxis(upper.root.gameObject));
            if (t - upper.lastTilt > 0.001f)
            {
                wobbleRising = true;
                wobble += (t - upper.lastTilt) * kWobbleGain;
            }
            upper.lastTilt = t;
            if (upper.index == layerCount)
                return true;
            RaycastHit hit;
            Ray ray = new Ray(p + new Vector3(0f, 100f, 0f), new Vector3(0f, -1f, 0f));
            if (layerBox.Raycast(ray, out hit, 200f))
                return true;
            Vector3 offset = p - s.gameObject.rigidbody.position;
            offset.y = 0f;
            tiltGravity.SetTiltActive(true);
            tiltGravity.SetTiltDirection(offset);
            tiltGravity.SetTiltLayer(lower.index);
            return false;
        }
    }
}
