/*
 * Finds soffice by walking PATH and runs it as a headless child process that converts one file to
 * .xlsx. The profile, home and output all lie in one temporary folder, and the saved bytes are
 * read into memory before that folder's object goes out of scope.
 */
#include "SpreadsheetProgram.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "TChildProcess.h"
#include "TTempDir.h"

std::optional<std::string> SpreadsheetProgram() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path program = std::filesystem::path(folder) / "soffice";
        // An empty PATH entry, which a shell would take for the current folder, is skipped.
        if (!folder.empty() && ::access(program.c_str(), X_OK) == 0) return program.string();
    }
    return std::nullopt;
}

std::string OpenedAndSavedAsXlsx(const std::string& program, const std::string& file, const std::string& inFilter) {
    TTempDir work("pm-soffice-");
    const std::filesystem::path out = work.Path() / "out";
    std::vector<std::string> args = {"-env:UserInstallation=file://" + (work.Path() / "profile").string(),
                                     "--headless",
                                     "--norestore",
                                     "--convert-to",
                                     "xlsx:Calc MS Excel 2007 XML",
                                     "--outdir",
                                     out.string()};
    if (!inFilter.empty()) args.push_back("--infilter=" + inFilter);
    args.push_back(file);
    TChildProcess soffice(program, args, {}, {{"HOME", work.Path().string()}, {"LANG", "pt_BR.UTF-8"}});
    const std::optional<int> code = soffice.Wait(std::chrono::minutes(2));
    // The output keeps the input's base name: notes.csv is looked for as out/notes.xlsx.
    const std::filesystem::path saved = out / std::filesystem::path(file).filename().replace_extension(".xlsx");
    std::ifstream in(saved, std::ios::binary);
    // After a timeout code is nullopt, which also differs from 0, so this covers a timeout, a
    // failing exit and a missing output.
    if (code != 0 || !in)
        throw std::runtime_error("soffice did not convert " + file + ": " + soffice.Out() + soffice.Err());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
