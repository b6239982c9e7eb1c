using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The managed face of an engine object. The engine's binding writes both
    // fields; managed code reads only the instance ID. No class below this one
    // adds a field, so every wrapper is exactly these two words.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        // A reference counts as null when it is null or its engine object is
        // gone; two live references are equal when their instance IDs are.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjects(Object lhs, Object rhs);

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public int InstanceId
        {
            get { return m_InstanceID; }
        }

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // Destroys the object at the first delayed-call point after t seconds
        // of game time. With t 0 a behaviour, or the behaviours of a game
        // object and of its direct children, are disabled at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0F);
        }

        // A copy of the original placed at the position and rotation: a game
        // object with its children and components, or the game object of a
        // component (the copy of the component is returned).
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            RequireNotNull(original, "Instantiate: the object to copy to a position is null.");
            return Internal_InstantiateSingle(original, position, rotation);
        }

        // A copy of the original named after it with "(Clone)" appended.
        public static Object Instantiate(Object original)
        {
            RequireNotNull(original, "Instantiate: the object to copy is null.");
            return Internal_CloneSingle(original);
        }

        // Only a null reference fails here: the wrapper of a destroyed object
        // reaches the engine, which raises NullReferenceException for it.
        private static void RequireNotNull(object argument, string message)
        {
            if (argument == null)
                throw new ArgumentException(message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_CloneSingle(Object data);

        private static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos,
                                                                             ref Quaternion rot);

        // The object, and the game object it belongs to, survive the loading
        // of another level. A null or destroyed object is ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        // Every loaded object of the type that is in use (active game objects
        // and their components, assets), ordered by instance ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);
    }
}
