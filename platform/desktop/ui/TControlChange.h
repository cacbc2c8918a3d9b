#pragma once
// What changed in a control, as the user-interface backend is told, so that a
// renderer can bring its widget in step.

enum class TControlChange {
    Bounds,      // position or size
    Visibility,  // Visible
    Enabled,     // Enabled
    Text,        // Caption, an edit's text, caret or selection
    Appearance,  // colour, font, border, bevels, hint, glyph, mask, options
    Children,    // a child came or went, or the tab order changed
    Focus,       // (sent for the form) the focused control changed
    Data,        // a grid's rows, current row or columns
};
