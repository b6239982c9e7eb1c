using MirelEngine;

namespace Vexil
{
    // What the controller publishes for the GUI elements: layout values,
    // label styles and fonts, button resources.
    public partial class FrontEndController
    {
        public void PublishLayoutValues()
        {
        }

        public void PublishButtonResources()
        {
        }

        public void ApplyFonts()
        {
        }
    }
}
