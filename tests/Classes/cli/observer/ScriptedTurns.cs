using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The feel of whole games (VEXIL_SCRIPTED_TURNS N in a play run): a
    // scripted player takes N turns through the game's own scripts, as a
    // finger would: it selects a loose block of a full layer below the top
    // two (see ChooseBlock; chosen by the seeded random numbers) through the
    // push controller, presses the block's end (the end chosen at random
    // too) and lets go at once, which pushes the block along its length; the carrier and the placer take it to the top, where the
    // scripted player lets the hovering block drop. It logs each choice
    // ("scriptedChoice": the block, its layer and class), each turn
    // ("scriptedTurn": frames taken, pushes needed, whether every block of
    // the complete layers still lies at its layer's height, blocks left
    // welded or without friction) and at the end "feel": the turns played,
    // the turn and state where play got stuck, the first turn after which
    // the tower no longer stood.
    public class ScriptedTurns
    {
        public const int kTurnFrames = 900;
        public const int kMaxPushes = 3;
        // False where the run goes on after the turns (an online turn is
        // sent after it settled).
        public bool quitWhenDone = true;

        private readonly TowerBuilder m_Builder;
        private readonly BlockPushController m_Pusher;
        private readonly BlockPlacer m_Placer;
        private readonly BlockPicker m_Picker;
        private readonly int m_Turns;
        private readonly int m_Seed;
        private readonly System.Random m_Random;
        private int m_Turn = 1;
        private int m_TurnStart = -1;
        private int m_Pushes;
        private BlockRecord m_Block;
        private readonly System.Collections.Generic.HashSet<int> m_Refused =
            new System.Collections.Generic.HashSet<int>();
        private int m_LastState = -1;
        private int m_FellAt = -1;
        private int m_MostWelded;
        private int m_MostFrictionless;
        private bool m_Stuck;
        private bool m_Done;

        public ScriptedTurns(GameObject gameplay, TowerBuilder builder, int turns, int seed)
        {
            m_Builder = builder;
            m_Pusher = (BlockPushController)gameplay.GetComponent(typeof(BlockPushController));
            m_Placer = (BlockPlacer)gameplay.GetComponent(typeof(BlockPlacer));
            m_Picker = (BlockPicker)gameplay.GetComponent(typeof(BlockPicker));
            m_Turns = turns;
            m_Seed = seed;
            // A generator of its own: the game's random numbers stay the game's.
            m_Random = new System.Random(seed);
        }

        public bool Done
        {
            get { return m_Done; }
        }

        public void Frame(int frame)
        {
            if (m_Done || GameplayController.State < GameplayController.kPushing)
                return;
            if (m_TurnStart < 0)
                m_TurnStart = frame;
            if (frame - m_TurnStart > kTurnFrames)
            {
                m_Stuck = true;
                Finish(frame);
                return;
            }
            int state = GameplayController.State;
            if (state == GameplayController.kPushing)
                Push(frame);
            else if (state == GameplayController.kPlacing && m_Placer.state == BlockPlacer.kIdle
                     && m_Placer.placedBlock != null && !m_Placer.placedBlock.gameObject.rigidbody.useGravity)
            {
                // The tap on the hovering block: it drops.
                m_Placer.placedBlock.gameObject.rigidbody.useGravity = true;
                m_Placer.previousState = m_Placer.state;
                m_Placer.state = BlockPlacer.kReleased;
            }
            Booked(frame);
        }

        private void Push(int frame)
        {
            if (m_Pusher.state == BlockPushController.kBrowsing && m_Block == null)
            {
                m_Block = ChooseBlock();
                m_Pushes = 0;
                if (m_Block == null)
                {
                    m_Stuck = true;
                    Finish(frame);
                    return;
                }
                TowerObserver.Log(new Json("scriptedChoice").Add("turn", m_Turn).Add("block", m_Block.index)
                                      .Add("layer", m_Block.layerIndex).Add("class", m_Block.frictionClass)
                                      .Add("middle", m_Builder.CentreBlock(m_Builder.layers[m_Block.layerIndex])
                                                         == m_Block));
                m_Pusher.SelectCandidate(m_Block);
            }
            else if (m_Pusher.state == BlockPushController.kSelected && m_Block != null)
            {
                if (m_Pushes == kMaxPushes)
                {
                    // The block will not come out: another one.
                    m_Refused.Add(m_Block.index);
                    m_Pusher.SelectCandidate(null);
                    m_Block = null;
                    return;
                }
                // A press on the block's end, let go in the next frame: the
                // release skips the pick (as after a settled push).
                m_Picker.raycastSide = m_Random.Next(2) == 0 ? 0 : 2;
                m_Pusher.previousState = BlockPushController.kSettling;
                m_Pusher.pressFrames = 1;
                m_Pusher.state = BlockPushController.kPressing;
                ++m_Pushes;
            }
        }

        // A loose block first, as a player who feels the tower picks one: a
        // block of the lowest friction class among those of full layers
        // below the top two, a middle one where the class allows (chosen at
        // random among those). A block that would not come out (kMaxPushes)
        // is not chosen again.
        private BlockRecord ChooseBlock()
        {
            BlockRecord middle = Loosest(true), any = Loosest(false);
            return middle != null && any != null && middle.frictionClass > any.frictionClass ? any
                   : middle != null ? middle : any;
        }

        private BlockRecord Loosest(bool middles)
        {
            int top = m_Builder.layerCount;
            int loosest = int.MaxValue;
            System.Collections.Generic.List<BlockRecord> candidates =
                new System.Collections.Generic.List<BlockRecord>();
            for (int j = 0; j < top - 2; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                if (layer.blockCount != 3)
                    continue;
                BlockRecord middle = m_Builder.CentreBlock(layer);
                for (int k = 0; k < 3; ++k)
                {
                    BlockRecord block = layer.blocks[k];
                    if (m_Refused.Contains(block.index) || (middles && block != middle))
                        continue;
                    if (block.frictionClass < loosest)
                    {
                        loosest = block.frictionClass;
                        candidates.Clear();
                    }
                    if (block.frictionClass == loosest)
                        candidates.Add(block);
                }
            }
            if (candidates.Count == 0)
                return null;
            return candidates[m_Random.Next(candidates.Count)];
        }

        private void Booked(int frame)
        {
            // A placement is booked when placing gives way to pushing.
            int last = m_LastState;
            m_LastState = GameplayController.State;
            if (last != GameplayController.kPlacing || GameplayController.State != GameplayController.kPushing)
                return;
            bool stands = Stands();
            if (!stands && m_FellAt < 0)
                m_FellAt = m_Turn;
            TowerObserver.Log(new Json("scriptedTurn").Add("seed", m_Seed).Add("turn", m_Turn)
                                  .Add("frames", frame - m_TurnStart).Add("pushes", m_Pushes)
                                  .Add("layer", m_Block != null ? m_Block.layerIndex : -1)
                                  .Add("top", m_Builder.layerCount).Add("stands", stands)
                                  .Add("welded", Welded()).Add("frictionless", Frictionless()));
            m_Block = null;
            m_TurnStart = frame;
            if (++m_Turn > m_Turns)
                Finish(frame);
        }

        // Blocks that ride on another body while their layer's record knows
        // of no layer body or run: nothing would ever release them.
        private int Welded()
        {
            int n = 0;
            foreach (BlockRecord block in m_Builder.blockRecords)
            {
                if (block == null || block.gameObject == null || block.gameObject.transform.parent == null)
                    continue;
                int j = block.layerIndex;
                LayerRecord layer = j >= 0 && j < m_Builder.layers.Length ? m_Builder.layers[j] : null;
                if (layer == null || (!layer.merged && layer.owner == null))
                    ++n;
            }
            m_MostWelded = Math.Max(m_MostWelded, n);
            return n;
        }

        // Blocks of the complete layers left without friction: the layers
        // round a pushed block get theirs back once the push is over.
        private int Frictionless()
        {
            int n = 0;
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                    if (layer.blocks[k].gameObject.collider.material.staticFriction == 0f)
                        ++n;
            }
            m_MostFrictionless = Math.Max(m_MostFrictionless, n);
            return n;
        }

        // Every block of the complete layers lies at its layer's height.
        private bool Stands()
        {
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    float y = layer.blocks[k].gameObject.transform.position.y;
                    if (Mathf.Abs(y - (j * 0.58f + 0.28f)) > 0.3f)
                        return false;
                }
            }
            return true;
        }

        private void Finish(int frame)
        {
            m_Done = true;
            TowerObserver.Log(new Json("feel").Add("seed", m_Seed).Add("frame", frame).Add("turns", m_Turn - 1)
                                  .Add("stuck", m_Stuck).Add("stuckState", m_Stuck ? GameplayController.State : -1)
                                  .Add("stuckPush", m_Stuck ? m_Pusher.state : -1)
                                  .Add("stuckPlacer", m_Stuck ? m_Placer.state : -1).Add("fellAfterTurn", m_FellAt)
                                  .Add("mostWelded", m_MostWelded).Add("mostFrictionless", m_MostFrictionless));
            if (quitWhenDone)
                Application.Quit();
        }
    }
}
