#pragma once
// The progress window with its animation, shown while a screen waits for
// the server.
#include <string>

class TForm;

// The animations of the progress window; the numbers are those screens pass.
enum TShowAvi : int {
    avWorking = 0,    // something is being done
    avSearching = 6,  // a search: looking for records
};

// Shows the progress window of that kind with text over a form (nullptr:
// over the screen); a second call replaces the first. It stays until
// DeactiveShowAvi and takes no input.
void ActiveShowAvi(TForm* over, TShowAvi kind, const std::string& text);
// Closes the progress window; does nothing when none shows.
void DeactiveShowAvi();
