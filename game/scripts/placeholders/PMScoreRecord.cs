namespace Vexil
{
    // Placeholder of a score record of the profile: the name that goes with
    // the first best, the first and the second best (score, minutes).
    public class PMScoreRecord
    {
        public string name = "";
        public int firstScore, secondScore;
        public float firstMinutes, secondMinutes;
        public int stamp;
    }
}
