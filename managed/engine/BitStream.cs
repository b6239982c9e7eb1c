using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The state stream an OnSerializeNetworkView call reads or writes. The
    // engine sets the native pointer for the length of the call and clears
    // it afterwards: a stream kept past its call raises
    // NullReferenceException. Each Serialize writes the value when the
    // stream is writing and replaces it with the received one when reading.
    public class BitStream
    {
        internal IntPtr m_Ptr;

        public extern bool isReading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isWriting
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public void Serialize(ref bool value)
        {
            Serializeb(ref value);
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serializef(ref value, 0.00001f);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            Serializev(ref value, 0.00001f);
        }

        public void Serialize(ref Vector3 value, float maxDelta)
        {
            Serializev(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            Serializeq(ref value, 0.00001f);
        }

        public void Serialize(ref Quaternion value, float maxDelta)
        {
            Serializeq(ref value, maxDelta);
        }

        public void Serialize(ref NetworkViewID viewID)
        {
            Serializen(ref viewID);
        }

        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value = new NetworkPlayer(index);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializeb(ref bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializei(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializef(ref float value, float maxDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializev(ref Vector3 value, float maxDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializeq(ref Quaternion value, float maxDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Serializen(ref NetworkViewID viewID);
    }
}
