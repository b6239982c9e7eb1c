namespace MirelEngine
{
    // The legacy particle emitter of a game object.
    public class ParticleEmitter : Component
    {
    }
}
