using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The stack of nested GUI clip areas and the GUI matrix. Every call that
    // changes the clip space passes the current event, whose mouse position
    // and delta the engine rewrites into the new space.
    public sealed class GUIClip
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(Event evt, EventType type, ref Rect screenRect,
                                                      ref Vector2 scrollOffset, ref Vector2 renderOffset,
                                                      bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Pop(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void EndThroughException();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(Event evt, EventType type, ref Matrix4x4 matrix);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Matrix4x4 GetMatrix();

        internal static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);

        internal static void Push(Rect screenRect)
        {
            Push(Event.current, Event.current.type, screenRect, new Vector2(0, 0), new Vector2(0, 0), false);
        }

        internal static void Push(Rect screenRect, Vector2 scrollOffset)
        {
            Push(Event.current, Event.current.type, screenRect, scrollOffset, new Vector2(0, 0), false);
        }

        public static void Push(Event evt, EventType type, Rect screenRect, Vector2 scrollOffset,
                                  Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(evt, type, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        internal static void SetMatrix(Event evt, EventType type, Matrix4x4 matrix)
        {
            INTERNAL_CALL_SetMatrix(evt, type, ref matrix);
        }

        // From the current clip space to screen space.
        public static Vector2 Unclip(Vector2 point)
        {
            Unclip_Vector2(ref point);
            return point;
        }

        public static Rect Unclip(Rect rect)
        {
            Unclip_Rect(ref rect);
            return rect;
        }

        // From screen space into the current clip space.
        public static Vector2 Clip(Vector2 point)
        {
            Clip_Vector2(ref point);
            return point;
        }

        private static void Unclip_Vector2(ref Vector2 point)
        {
            INTERNAL_CALL_Unclip_Vector2(ref point);
        }

        private static void Unclip_Rect(ref Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect(ref rect);
        }

        private static void Clip_Vector2(ref Vector2 point)
        {
            INTERNAL_CALL_Clip_Vector2(ref point);
        }

        public static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 output = new Vector2(0, 0);
            INTERNAL_GetAbsoluteMousePosition(out output);
            return output;
        }
    }
}
