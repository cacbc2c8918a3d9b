#pragma once
// Runs the module without a person, to show that the whole path works: every
// dialog that comes up is saved as a picture and answered with its default
// button (prompts for a password or a choice are cancelled), and the first
// form shown modally is rendered into the PNG file and then closed.
#include <QString>
#include <filesystem>

namespace host {

class TScreenCapture {
public:
    explicit TScreenCapture(std::filesystem::path png) : png_(std::move(png)) {}

    // Hooks into the backend installed in Application.
    void Install();
    bool Rendered() const { return rendered_; }
    // An error message came up (and was answered).
    bool ErrorShown() const { return errorShown_; }
    const std::filesystem::path& Png() const { return png_; }

private:
    std::filesystem::path DialogPng() const;

    std::filesystem::path png_;
    bool rendered_ = false;
    bool errorShown_ = false;
    int dialogs_ = 0;
};

}  // namespace host
