using MirelEngine;

namespace Vexil
{
    // The popup's elements: panel, message, icon and buttons.
    public partial class FrontEndController
    {
        private void BuildPopupElements(int size)
        {
        }

        private void PlacePopupElements(int message, int buttons)
        {
        }

        private void DrawPopupElements()
        {
        }

        private void ClearPopupPresses()
        {
        }

        private bool TapFirstButton(SmallDataRecord pointer)
        {
            return false;
        }

        private bool TapSecondButton(SmallDataRecord pointer)
        {
            return false;
        }

        private bool TapOkButton(SmallDataRecord pointer)
        {
            return false;
        }

        private bool TapListButton(SmallDataRecord pointer, int index)
        {
            return false;
        }
    }
}
