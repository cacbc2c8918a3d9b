// show-note and export-note-xml on notes the DF-e distribution brought.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "AdminCommands.h"

using namespace server;
using namespace servertest;

namespace {

// bytes in zlib's form, or gzip's (windowBits 31) as the authority's docZip.
std::string Compressed(const std::string& bytes, int windowBits) {
    // Compresses in a single call. The output is sized by deflateBound, which needs the stream
    // already set up with its window and level, so one deflate with Z_FINISH reaches Z_STREAM_END.
    // A windowBits of 15 gives zlib's header, and the 16 added to make 31 asks for gzip's.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    // zlib may declare its input pointer without const, though deflate just reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Opens the file in binary, so the comparison sees the bytes as written, line breaks included.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The value of a field that show-note printed as "label: value".
std::string Field(const std::string& shown, const std::string& label) {
    // Matches the label with its colon at the start of a line, so a label that begins another one
    // is not taken for it, and skips the padding before the value. A label that is missing gives
    // "(none)", which shows up in the failed comparison.
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(label + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', label.size() + 1));
    return "(none)";
}

// Starts each test with one company and one IE whose CNPJ is the one the documents are applied
// under.
class NoteCommandsTest : public AdminCommandsTest {
protected:
    void SetUp() override {
        Init();
        Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
        Ok({"add-ie", "--company", "01", "--ie", "100", "--closing-day", "10", "--cnpj", "11222333000181"});
    }

    // Hands the documents over as one answer of the distribution, with the last one's NSU as the
    // point reached. The list must therefore not be empty and should end with its highest NSU.
    void Apply(const std::vector<TDistributedDocument>& documents) {
        WithStore([&](TStore& store) {
            store.Apply({"11222333000181", "01", "100"}, documents, {documents.back().Nsu, documents.back().Nsu, {}});
        });
    }

    // Without compressed bytes the document is a summary, resNFe; with them it is the full note,
    // procNFe. Both describe the same note when n is the same.
    static TDistributedDocument Note(std::uint64_t nsu, int n, std::string compressed = "") {
        return {nsu, compressed.empty() ? "resNFe_v1.01.xsd" : "procNFe_v4.00.xsd",
                TDistributedNote{Key(n), "12345678000195", "Emitente Ácido", At(2026, 1, 5, 10, 30), 1234.5, 1,
                                 std::move(compressed)}};
    }
};

TEST_F(NoteCommandsTest, ANoteIsShownWithItsEventsAndItsXmlExportedAsGiven) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\">São Paulo</nfeProc>\n";
    // Note 1 arrives as a summary, then its event, then its full XML, and all three must end up on
    // one note. The two XML texts differ and come in zlib's and gzip's form, so a mix-up between
    // notes or an unread format would show in the export.
    Apply({Note(1, 1),
           Note(2, 2),
           {3, "resEvento_v1.01.xsd",
            TDistributedEvent{Key(1), 210210, 1, "11222333000181", At(2026, 1, 6, 8, 15), "135260000000003", ""}},
           Note(4, 1, Compressed(xml, 15)),
           Note(5, 2, Compressed(xml + "gzip", 31))});

    // The status 4 below comes from the event 210210, as the summary itself brought none, and
    // 1234.5 is printed with two decimals.
    const std::string shown = Ok({"show-note", "--key", Key(1)}).Out;
    const struct {
        std::string label, value;
    } fields[] = {
        {"empresa", "01"},
        {"emitente", "Emitente Ácido"},
        {"CNPJ/CPF do emitente", "12345678000195"},
        {"emissão", "2026-01-05 10:30:00"},
        {"valor", "1234.50"},
        {"status da manifestação", "4"},
        {"situação", "3"},
        {"concluída", "não"},
        {"na distribuição", "autorizada"},
        {"XML completo", "guardado"},
    };
    for (const auto& f : fields) EXPECT_EQ(Field(shown, f.label), f.value) << shown;
    // The table begins after "eventos:" and its line break, nine characters in all. Its first row
    // is the heading, so the one event is row 1.
    const auto rows = Table(shown.substr(shown.find("eventos:\n") + 9));
    ASSERT_EQ(rows.size(), 2u) << shown;
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2026-01-06 08:15:00", "Ciência da Emissão", "210210", "1",
                                                 "11222333000181", "135260000000003", "-"}));

    const struct {
        int note;
        std::string expected;
    } exports[] = {{1, xml}, {2, xml + "gzip"}};
    for (const auto& e : exports) {
        const std::string to = (dir.Path() / ("nota" + std::to_string(e.note) + ".xml")).string();
        EXPECT_NE(Ok({"export-note-xml", "--key", Key(e.note), "--to", to}).Out.find("gravado em " + to),
                  std::string::npos);
        EXPECT_EQ(Contents(to), e.expected);
    }
}

TEST_F(NoteCommandsTest, WhatCannotBeShownOrExportedIsSaid) {
    Apply({Note(1, 1), Note(2, 2, Compressed("<nfeProc/>", 15))});
    const std::string existing = (dir.Path() / "existe.xml").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // command meets it.
    std::ofstream(existing) << "guardado";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"export-note-xml", "--key", Key(1), "--to", (dir.Path() / "a.xml").string()}, "só veio o resumo (resNFe)"},
        {{"export-note-xml", "--key", Key(9), "--to", (dir.Path() / "b.xml").string()}, "Nenhuma IE tem a nota"},
        {{"show-note", "--key", Key(9)}, "Nenhuma IE tem a nota " + Key(9)},
        {{"show-note", "--key", "123"}, "44"},
        {{"export-note-xml", "--key", Key(2), "--to", existing}, "já existe"},
    };
    // Refused runs the command, which has to fail, and gives back its error. Part of the message
    // is enough, since the rest may hold paths that change from run to run.
    for (const auto& c : cases) {
        const std::string error = Refused(c.args);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
    }
    EXPECT_EQ(Contents(existing), "guardado") << "an export replaced a file";
    // A refused export leaves no empty file behind at its target.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a.xml"));
}

}  // namespace
