using System.Collections;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The space an offset, rotation or axis is given in.
    public enum RelativeSpace
    {
        World = 0,
        Self = 1,
    }

    // Position, rotation and scale of a game object and its place in the
    // hierarchy. Enumerating a transform yields its children.
    public class Transform : Component, IEnumerable
    {
        // Radians per degree, as a single-precision constant.
        private const float kDegreesToRadians = 0.017453292F;

        // --- positions, rotations and scales ---

        public Vector3 position
        {
            get
            {
                Vector3 value;
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 localPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_localPosition(out value);
                return value;
            }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localPosition(ref Vector3 value);

        // Degrees. Reading back what was set may give another triple of
        // angles for the same rotation.
        public Vector3 localEulerAngles
        {
            get
            {
                Vector3 value;
                INTERNAL_get_localEulerAngles(out value);
                return value;
            }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localEulerAngles(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        // World rotation in degrees; reading back what was set may give
        // another triple of angles for the same rotation.
        public Vector3 eulerAngles
        {
            get { return rotation.eulerDegrees; }
            set { rotation = Quaternion.FromEulerDegrees(value); }
        }

        // The world directions of this transform's x, y and z axes. Setting
        // one turns the transform the shortest way onto it (forward keeps y
        // up as far as it can).
        public Vector3 right
        {
            get { return rotation * new Vector3(1F, 0F, 0F); }
            set { rotation = Quaternion.FromToRotation(new Vector3(1F, 0F, 0F), value); }
        }

        public Vector3 up
        {
            get { return rotation * new Vector3(0F, 1F, 0F); }
            set { rotation = Quaternion.FromToRotation(new Vector3(0F, 1F, 0F), value); }
        }

        public Vector3 forward
        {
            get { return rotation * new Vector3(0F, 0F, 1F); }
            set { rotation = Quaternion.LookRotation(value); }
        }

        public Quaternion rotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_rotation(out value);
                return value;
            }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rotation(ref Quaternion value);

        public Quaternion localRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_localRotation(out value);
                return value;
            }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localRotation(ref Quaternion value);

        public Vector3 localScale
        {
            get
            {
                Vector3 value;
                INTERNAL_get_localScale(out value);
                return value;
            }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localScale(ref Vector3 value);

        // The world scale as well as a scale vector can say it: exact only
        // without skew from rotated, non-uniformly scaled parents.
        public Vector3 lossyScale
        {
            get
            {
                Vector3 value;
                INTERNAL_get_lossyScale(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_lossyScale(out Vector3 value);

        public Matrix4x4 worldToLocalMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_worldToLocalMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        public Matrix4x4 localToWorldMatrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_localToWorldMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        // --- hierarchy ---

        // Setting it keeps the world position, rotation and scale; null
        // makes this a root.
        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        // MirelException "Transform child out of bounds" outside
        // [0, childCount).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        // Every child becomes a root, keeping its world pose.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        // "a/b/c" below this transform, ".." for the parent, a leading "/"
        // from the scene's roots; null when nothing matches.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        public Transform FindDescendant(string name)
        {
            return Find(name);
        }

        // True when parent is this transform or one of its ancestors.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        public IEnumerator GetEnumerator()
        {
            return new ChildEnumerator(this);
        }

        // Reads the child count at every step, so children added or removed
        // during a walk lengthen or shorten it.
        private sealed class ChildEnumerator : IEnumerator
        {
            private Transform m_Outer;
            private int m_CurrentIndex = -1;

            internal ChildEnumerator(Transform outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetChild(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int count = m_Outer.childCount;
                return ++m_CurrentIndex < count;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }

        // --- space conversions ---

        public Vector3 TransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_TransformDirection(this, ref direction);
        }

        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);

        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_InverseTransformDirection(this, ref direction);
        }

        public Vector3 InverseTransformDirection(float x, float y, float z)
        {
            return InverseTransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);

        public Vector3 TransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_TransformPoint(this, ref position);
        }

        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);

        public Vector3 InverseTransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_InverseTransformPoint(this, ref position);
        }

        public Vector3 InverseTransformPoint(float x, float y, float z)
        {
            return InverseTransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);

        // --- moving ---

        public void Translate(Vector3 translation)
        {
            Translate(translation, RelativeSpace.Self);
        }

        public void Translate(Vector3 translation, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.World)
                position = position + translation;
            else
                position = position + TransformDirection(translation);
        }

        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), RelativeSpace.Self);
        }

        public void Translate(float x, float y, float z, RelativeSpace relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // In the axes of relativeTo; in world axes when it is missing or
        // destroyed.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = position + relativeTo.TransformDirection(translation);
            else
                position = position + translation;
        }

        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // --- turning ---

        // Euler angles in degrees, applied in this transform's axes (Self) or
        // the world's.
        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, RelativeSpace.Self);
        }

        public void Rotate(Vector3 eulerAngles, RelativeSpace relativeTo)
        {
            Quaternion q = Quaternion.FromEulerDegrees(eulerAngles);
            if (relativeTo == RelativeSpace.Self)
            {
                localRotation = localRotation * q;
            }
            else
            {
                Quaternion current = rotation;
                rotation = current * (Quaternion.Inverse(current) * q * current);
            }
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), RelativeSpace.Self);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, RelativeSpace relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        // angle in degrees about an axis of this transform (Self) or of the
        // world.
        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, RelativeSpace.Self);
        }

        public void Rotate(Vector3 axis, float angle, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.Self)
                RotateAround(TransformDirection(axis), angle * kDegreesToRadians);
            else
                RotateAround(axis, angle * kDegreesToRadians);
        }

        // Swings the transform angle degrees about the world axis through
        // point: the position moves on the circle and the rotation turns
        // with it.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Quaternion q = Quaternion.AngleAxis(angle, axis);
            Vector3 offset = position - point;
            offset = q * offset;
            position = point + offset;
            RotateAround(axis, angle * kDegreesToRadians);
        }

        // Turns the rotation about a world axis; the position stays.
        public void RotateAround(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        public void LookAt(Transform target)
        {
            LookAt(target, Vector3.up);
        }

        // Nothing happens when the target is missing or destroyed.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        // Turns the z axis towards the point, with the y axis towards worldUp
        // as far as it can; a point at this transform's position changes
        // nothing.
        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        public void LookAt(Vector3 worldPosition)
        {
            LookAt(worldPosition, Vector3.up);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);
    }
}
