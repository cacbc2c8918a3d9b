#pragma once
// Makes the mirror widget for a control by its kind, most specific first:
// edit box, grid, scroll box, label, speed button, any other container.
// Controls of other kinds get a plain container, so nothing is left out.
class QWidget;
class TControl;
class TQtBackend;
class TQtMirror;

TQtMirror& CreateMirror(TQtBackend& backend, TControl& control, QWidget& parent);
