#include <fstream>
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "admin/NoteImport.h"
#include "contract/EServerError.h"
#include "rpc/RpcLog.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TImportNotesOptions {
    std::string Db, Csv;
};

void ImportNotes(const TImportNotesOptions& options) {
    TStore store({options.Db, false});
    std::ifstream csv(options.Csv, std::ios::binary);
    if (!csv) throw EServerError("cannot read " + options.Csv);
    try {
        const std::size_t count = ImportNotesCsv(store, csv);
        AuditCommand(std::to_string(count) + " nota(s) importada(s) de " + Escaped(options.Csv));
        std::cout << "imported " << count << " notes from " << options.Csv << std::endl;
    } catch (const EImportError& e) {
        constexpr std::size_t kShown = 100;
        const auto& problems = e.Problems();
        for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
            std::cerr << options.Csv << ":" << problems[i].Line << ": " << problems[i].Message << '\n';
        if (problems.size() > kShown) std::cerr << "... and " << problems.size() - kShown << " more\n";
        throw EServerError(options.Csv + " refused with " + std::to_string(problems.size()) +
                           " bad line(s); nothing was imported");
    }
}

}  // namespace

void AddImportCommands(CLI::App& app) {
    auto options = std::make_shared<TImportNotesOptions>();
    auto* import = AddDatabaseCommand(app, "import-notes",
                                      "importa notas recebidas de um arquivo CSV, todas ou nenhuma", options->Db);
    import->add_option("--csv", options->Csv, "o arquivo CSV (docs/server.md)")->required();
    import->callback([options] { ImportNotes(*options);
});
}  // namespace server

}  // namespace server
