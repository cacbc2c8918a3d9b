#pragma once
// Finding a row of a grid by a part of what it shows: the display texts of
// its visible columns, so any part of a note's access key finds the note.
// Texts compare as a person reads them: case and accents aside (FoldedText),
// and blanks aside, so a key typed or pasted in groups of four digits, as
// printed invoices show it, finds the key shown without them.
#include <optional>
#include <string_view>

class TDBGrid;

// The first row from `from` down, round from the top to the row before
// `from`, that holds text; nullopt when none does or text has nothing but
// blanks.
std::optional<int> FindGridRow(const TDBGrid& grid, std::string_view text, int from);
