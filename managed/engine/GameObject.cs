using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The shapes CreatePrimitive makes.
    public enum PrimitiveType
    {
        Sphere = 0,
        Capsule = 1,
        Cylinder = 2,
        Cube = 3,
        Plane = 4,
    }

    // What the message calls do when no script has the method.
    public enum SendMessageOptions
    {
        // A missing receiver is logged as an error.
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }

    public sealed partial class GameObject : Object
    {
        // A new active game object named "New Game Object" with a Transform.
        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        // Adds the listed components in order after the Transform.
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type type in components)
                AddComponent(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject mono, string name);

        // A sphere, capsule, cylinder, cube or plane with its mesh, collider
        // and renderer; null for any other value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        // Engine class or script class by name; null (and a logged error)
        // when it cannot be added.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);

        // The first active game object with the tag, or null. An undefined
        // tag raises MirelException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        // Every active game object with the tag (an empty array when none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        // The active game object at the path of names ("/" first: a root
        // object only), or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        public static GameObject FindByTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 to 31; other values are refused with an error.
        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Undefined tag names raise MirelException.
        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        // Game objects are never static at run time.
        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first light of the game object, or null.
        public extern Light light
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

        // The first GUI text, GUI element and GUI texture of the game
        // object, or null.
        public extern GUIText guiText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GUIElement guiElement
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GUITexture guiTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first audio source of the game object, or null.
        public extern AudioSource audio
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first component of each kind on the game object, or null.
        public extern Rigidbody rigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The game object's network view, or null.
        public extern NetworkView networkView
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern ConstantForce constantForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Collider collider
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern HingeJoint hingeJoint
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The game object's particle emitter, or null.
        public extern ParticleEmitter particleEmitter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Animation animation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The first component of the type (an engine class or a script class
        // or interface), or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        // An engine class name first, else a script class name.
        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component GetComponentByName(string type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponents(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] GetComponentsWithCorrectReturnType(Type type);

        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        public T AddComponent<T>() where T : Component
        {
            return AddComponent(typeof(T)) as T;
        }

        // Depth first in child order; an inactive object's own components
        // are skipped but its children are searched.
        public Component FindComponentInHierarchy(Type type)
        {
            if (active)
            {
                Component found = GetComponent(type);
                if (found != null)
                    return found;
            }
            Transform self = transform;
            if (self == null)
                return null;
            foreach (Transform child in self)
            {
                Component found = child.gameObject.FindComponentInHierarchy(type);
                if (found != null)
                    return found;
            }
            return null;
        }

        public T FindComponentInHierarchy<T>() where T : Component
        {
            return FindComponentInHierarchy(typeof(T)) as T;
        }

        public Component[] FindComponentsInHierarchy(Type type)
        {
            return FindComponentsInHierarchy(type, false);
        }

        // The object's own components first, then each child's subtree.
        public Component[] FindComponentsInHierarchy(Type type, bool includeInactive)
        {
            List<Component> found = new List<Component>();
            CollectComponentsInChildren(type, found, includeInactive);
            return found.ToArray();
        }

        public T[] FindComponentsInHierarchy<T>(bool includeInactive) where T : Component
        {
            List<Component> found = new List<Component>();
            CollectComponentsInChildren(typeof(T), found, includeInactive);
            T[] typed = new T[found.Count];
            for (int i = 0; i < typed.Length; i++)
                typed[i] = (T)found[i];
            return typed;
        }

        public T[] FindComponentsInHierarchy<T>() where T : Component
        {
            return FindComponentsInHierarchy<T>(false);
        }

        private void CollectComponentsInChildren(Type type, List<Component> found, bool includeInactive)
        {
            if (includeInactive || active)
                found.AddRange(GetComponents(type));
            Transform self = transform;
            if (self == null)
                return;
            foreach (Transform child in self)
                child.gameObject.CollectComponentsInChildren(type, found, includeInactive);
        }

        // The deepest objects change first, this one last.
        public void SetActiveInHierarchy(bool state)
        {
            foreach (Transform child in transform)
                child.gameObject.SetActiveInHierarchy(state);
            active = state;
        }

        // Each returns whether a script had the method; under
        // RequireReceiver a miss is logged as an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool SendMessage(string methodName, object value, int options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool SendMessageUpwards(string methodName, object value, int options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool BroadcastMessage(string methodName, object value, int options);

        private static void CheckReceiver(bool received, string call, string methodName, SendMessageOptions options)
        {
            if (!received && options == SendMessageOptions.RequireReceiver)
                Debug.LogError(call + " " + methodName + " has no receiver!");
        }

        public void SendMessage(string methodName, object value, SendMessageOptions options)
        {
            CheckReceiver(SendMessage(methodName, value, (int)options), "SendMessage", methodName, options);
        }

        public void SendMessage(string methodName, object value)
        {
            SendMessage(methodName, value, SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
        {
            CheckReceiver(SendMessageUpwards(methodName, value, (int)options), "SendMessageUpwards", methodName,
                          options);
        }

        public void SendMessageUpwards(string methodName, object value)
        {
            SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName)
        {
            SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, options);
        }

        public void BroadcastMessage(string methodName, object value, SendMessageOptions options)
        {
            CheckReceiver(BroadcastMessage(methodName, value, (int)options), "BroadcastMessage", methodName, options);
        }

        public void BroadcastMessage(string methodName, object value)
        {
            BroadcastMessage(methodName, value, SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName)
        {
            BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }

        // Poses the game object and the objects below it from the clip at
        // the time, wrapped by the clip's own wrap mode.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(AnimationClip animation, float time);

        // Refused with an error: the animation component plays its own
        // states.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayAnimation(AnimationClip animation);

        // Refused with an error: the animation component stops its own
        // states.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAnimation();
    }
}
