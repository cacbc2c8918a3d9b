#pragma once
// How a text lies across the width it is drawn in.

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
