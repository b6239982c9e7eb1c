using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The desktop build's trackpad: scroll and swipe values from five native
    // functions that only a desktop player provides. Nothing attaches the
    // component in this game, so the functions are never looked up.
    public class MacPlugin : MonoBehaviour
    {
        static float s_ScrollVertical;
        static float s_Swipe;

        [DllImport("__Internal")]
        static extern void Init();

        [DllImport("__Internal")]
        static extern float GetSwipeInternal();

        [DllImport("__Internal")]
        static extern float GetPinch();

        [DllImport("__Internal")]
        static extern float GetScrollHorizontal();

        [DllImport("__Internal")]
        static extern float GetScrollVerticalInternal();

        void Start()
        {
            Init();
        }

        void Update()
        {
            s_ScrollVertical = (s_ScrollVertical + GetScrollVerticalInternal()) * 0.6f;
            s_Swipe = GetSwipeInternal();
        }

        public static float GetScrollVertical()
        {
            return s_ScrollVertical;
        }

        public static float GetSwipe()
        {
            return s_Swipe;
        }
    }
}
