using MirelEngine;

namespace Vexil
{
    // Marks a body's collision contacts with debug lines for one frame
    // (development views draw them; the player shows nothing): per contact
    // point the normal, in the message's colour (entering yellow, staying
    // white, leaving green), and the x and z axes in red, each line from
    // the contact point along its vector, 0.1 long. (The vectors are added
    // to the contact point: taken alone as world positions they would end
    // every line near the world's origin and mark nothing about the
    // contact.)
    public class ContactDebugDrawer : MonoBehaviour
    {
        public const float kLength = 0.1f;
        public static readonly Color kEnter = new Color(1f, 0.92156863f, 0.015686275f, 1f);
        public static readonly Color kStay = new Color(1f, 1f, 1f, 1f);
        public static readonly Color kExit = new Color(0f, 1f, 0f, 1f);
        public static readonly Color kAxis = new Color(1f, 0f, 0f, 1f);

        // What was drawn, since the player draws none of it: the lines of
        // every message, and the contacts and lines of the last one.
        public static int linesDrawn;
        public int lastContacts, lastLines;
        public Vector3 lastPoint, lastNormalEnd;

        void OnCollisionEnter(Collision collision)
        {
            Draw(collision, kEnter);
        }

        void OnCollisionStay(Collision collision)
        {
            Draw(collision, kStay);
        }

        void OnCollisionExit(Collision collision)
        {
            Draw(collision, kExit);
        }

        private void Draw(Collision collision, Color colour)
        {
            ContactPoint[] contacts = collision.contacts;
            int lines = 0;
            for (int i = 0; i < contacts.Length; ++i)
            {
                Vector3 p = contacts[i].point;
                Line(p, p + contacts[i].normal * kLength, colour);
                Line(p, p + new Vector3(kLength, 0f, 0f), kAxis);
                Line(p, p + new Vector3(0f, 0f, kLength), kAxis);
                lines += 3;
                lastPoint = p;
                lastNormalEnd = p + contacts[i].normal * kLength;
            }
            lastContacts = contacts.Length;
            lastLines = lines;
        }

        private static void Line(Vector3 from, Vector3 to, Color colour)
        {
            Debug.DrawLine(from, to, colour, 0f);
            ++linesDrawn;
        }
    }
}
