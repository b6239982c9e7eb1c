using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A part of a game object. The typed accessors look among the components
    // of the same game object; all but gameObject raise MirelException for a
    // component that stands on no game object.
    public class Component : Object
    {
        // Null when the component belongs to no game object.
        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The game object's transform, or null.
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first rigid body of the game object, or null.
        public extern Rigidbody rigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first camera of the game object, or null.
        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first renderer of the game object, or null.
        public extern Renderer renderer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first component of the type (an engine class or a script class
        // or interface) on the game object, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);
    }
}
