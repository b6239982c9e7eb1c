using System;
using System.Collections.Generic;
using MirelEngine;

namespace Bench
{
    public enum Mode { Idle, Running }

    [Serializable]
    public class Tuning
    {
        public float gain = 1.5f;
        public int steps = 4;
    }

    // Twenty stored fields of the kinds a game's tuning uses.
    public class TwentyFields : MonoBehaviour
    {
        public int a = 1;
        public int b = 2;
        public int c = 3;
        public int d = 4;
        public float speed = 2.5f;
        public float height = 0.58f;
        public float mass = 1.0f;
        public double precise = 0.125;
        public string title = "block";
        public string tag2 = "tower";
        public string note = "";
        public bool active = true;
        public bool locked;
        public Vector3 offset = new Vector3(1, 2, 3);
        public Color tint = new Color { r = 1, g = 0.5f, b = 0.25f, a = 1 };
        public Mode mode = Mode.Running;
        public Transform target;
        public int[] layers = { 1, 2, 3, 4 };
        public List<float> weights = new List<float> { 0.5f, 0.25f, 0.125f };
        public Tuning tuning = new Tuning();
    }

    // The same component with no stored fields of its own.
    public class NoFields : MonoBehaviour
    {
    }
}
