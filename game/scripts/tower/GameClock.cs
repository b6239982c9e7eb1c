using MirelEngine;

namespace Vexil
{
    // The play-time clock of a game: minutes and seconds counting up (or
    // down, for a game against a time limit). It advances with the frame's
    // scaled time, so a stopped time scale stops it too.
    public class GameClock : MonoBehaviour
    {
        public const int kCountDown = 0, kCountUp = 1;

        public int minutes;
        // Seconds within the minute, 0 up to 60.
        public float seconds;
        public bool running;
        // Any other value than the two directions holds the clock still.
        public int countDirection;

        public GameClock()
        {
            countDirection = kCountUp;
        }

        void Update()
        {
            if (running)
                Advance(Time.deltaTime);
        }

        public void Advance(float delta)
        {
            if (countDirection == kCountUp)
            {
                seconds += delta;
                if (seconds >= 60f)
                {
                    // The excess over the minute is dropped.
                    seconds = 0f;
                    minutes += 1;
                }
            }
            else if (countDirection == kCountDown)
            {
                seconds -= delta;
                if (seconds < 0f)
                {
                    seconds += 60f;
                    minutes -= 1;
                }
                if (minutes < 0)
                {
                    Reset();
                    running = false;
                }
            }
        }

        public void Resume()
        {
            running = true;
        }

        public void Stop()
        {
            running = false;
        }

        public bool IsRunning()
        {
            return running;
        }

        public void Reset()
        {
            minutes = 0;
            seconds = 0f;
        }

        // Whole minutes are carried out of the seconds while more than 60
        // remain: exactly 60 stays.
        public void SetTime(int m, int s)
        {
            minutes = m;
            seconds = s;
            while (seconds > 60f)
            {
                seconds -= 60f;
                minutes += 1;
            }
        }

        public void SetFromMinutes(float totalMinutes)
        {
            minutes = (int)totalMinutes;
            seconds = (totalMinutes - minutes) * 60f;
        }

        public void SetCountDirection(int direction)
        {
            countDirection = direction;
        }

        public int GetCountDirection()
        {
            return countDirection;
        }

        public float GetTotalMinutes()
        {
            return minutes + seconds / 60f;
        }

        public float GetSeconds()
        {
            return seconds;
        }

        public float GetTotalSeconds()
        {
            return seconds + checked(minutes * 60);
        }

        // "mm:ss", each field at least two digits; minutes of 100 or more in full.
        public string FormatTime()
        {
            int s = checked((int)seconds);
            string text = minutes < 10 ? "0" + minutes : minutes.ToString();
            return text + (s < 10 ? ":0" : ":") + s;
        }
    }
}
