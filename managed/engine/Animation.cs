using System.Collections;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Plays animation clips on its game object: one state per clip.
    // Enumerating it yields its states.
    public sealed class Animation : Behaviour, IEnumerable
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int GetStateCount();

        // MirelException "Animation State out of bounds!" outside the list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationState GetStateAtIndex(int index);

        public IEnumerator GetEnumerator()
        {
            return new StateEnumerator(this);
        }

        // Reads the state count at every step.
        private sealed class StateEnumerator : IEnumerator
        {
            private Animation m_Outer;
            private int m_CurrentIndex = -1;

            internal StateEnumerator(Animation outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int count = m_Outer.GetStateCount();
                m_CurrentIndex++;
                return m_CurrentIndex < count;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }
    }

    // The playback state of one clip in an Animation. It equals null once
    // its animation has gone.
    public sealed class AnimationState : NativeReference
    {
    }

    // One animation asset.
    public sealed class AnimationClip : Object
    {
    }

    // An event of a clip, handed to a receiver that takes one. It stands for
    // the clip's own event only while the receiver runs.
    public sealed partial class AnimationEvent
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();

        ~AnimationEvent()
        {
            if (m_OwnsData != 0)
                Destroy();
        }
    }
}
