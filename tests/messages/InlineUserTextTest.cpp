// No text a user reads is written inline in the Qt renderer or the host:
// every string literal handed to one of Qt's text-setting calls (setText,
// setWindowTitle, addAction, QLabel(...), QMessageBox::warning, a QString
// made of a literal, ...) is a finding, and the texts come from a catalogue
// (qt/TQtText.h: QtText, QtMessage). Comments and log calls (qWarning) are
// not looked at; object names and style sheets go through calls the scan
// does not take as showing a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The calls and constructors through which Qt shows a text to its user.
const char* const kTextCalls =
    "setText|setWindowTitle|setWindowIconText|setLabelText|setOkButtonText|setCancelButtonText|setToolTip|"
    "setStatusTip|setWhatsThis|setPlaceholderText|setTitle|setInformativeText|setDetailedText|setPrefix|setSuffix|"
    "setSpecialValueText|setFormat|setTabText|setItemText|setHeaderData|setHorizontalHeaderLabels|"
    "setVerticalHeaderLabels|showMessage|addAction|addMenu|addRow|addButton|addTab|addItem|addItems|insertItem|"
    "warning|critical|information|question|about|getText|getItem|getOpenFileName|getSaveFileName|"
    "getExistingDirectory|tr|qsTr|QString|QStringLiteral|QLatin1String|QStringView|fromUtf8|fromLatin1|QLabel|"
    "QPushButton|QToolButton|QCheckBox|QRadioButton|QGroupBox|QAction|QMenu|QTableWidgetItem|QListWidgetItem|"
    "QTreeWidgetItem|QMessageBox|QInputDialog|QFileDialog|QProgressDialog|QErrorMessage";

// A source as the scan reads it: Code with its comments blanked and its
// literals kept, Skeleton the same with the literals' contents blanked too,
// so that a call or a parenthesis inside a literal counts for nothing. A
// "//" inside a string is no comment, a quote inside a comment no string.
struct TScannedSource {
    std::string Code, Skeleton;
};

TScannedSource Scanned(const std::string& source) {
    TScannedSource out{source, source};
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '"' || source[i] == '\'') {
            const char quote = source[i];
            for (++i; i < source.size() && source[i] != quote; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) out.Skeleton[i++] = ' ';
                out.Skeleton[i] = ' ';
            }
        } else if (source.compare(i, 2, "//") == 0) {
            for (; i < source.size() && source[i] != '\n'; ++i) out.Code[i] = out.Skeleton[i] = ' ';
        } else if (source.compare(i, 2, "/*") == 0) {
            for (; i < source.size() && source.compare(i, 2, "*/") != 0; ++i)
                if (source[i] != '\n') out.Code[i] = out.Skeleton[i] = ' ';
            for (std::size_t end = i; end < std::min(i + 2, source.size()); ++end)
                out.Code[end] = out.Skeleton[end] = ' ';
            ++i;
        }
    }
    return out;
}

struct TFinding {
    int Line;
    std::string Call;
    std::string Literal;
    bool operator==(const TFinding&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFinding& f) {
    return out << "line " << f.Line << ": " << f.Call << "(" << f.Literal << ")";
}

// The string literals, not empty, inside the arguments of every text call
// of source, however deeply nested.
std::vector<TFinding> InlineTexts(const std::string& source) {
    const TScannedSource scanned = Scanned(source);
    const std::string& code = scanned.Skeleton;
    // A call (setText(, QLabel{) or a variable made by a constructor (QLabel label().
    static const std::regex call(std::string("(?:^|[^A-Za-z0-9_])(") + kTextCalls +
                                 ")(?:\\s+[A-Za-z_][A-Za-z0-9_]*)?\\s*[({]");
    std::vector<TFinding> findings;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        int depth = 0;
        for (std::size_t i = static_cast<std::size_t>(it->position(0) + it->length(0) - 1); i < code.size(); ++i) {
            const char c = code[i];
            if (c == '(' || c == '{') ++depth;
            if (c == ')' || c == '}') --depth;
            if (depth == 0 || c == ';') break;
            if (c == '\'') {
                i = code.find('\'', i + 1);
            } else if (c == '"') {
                const std::size_t start = i;
                i = code.find('"', i + 1);
                const std::string literal = scanned.Code.substr(start, i - start + 1);
                const int line =
                    1 +
                    static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
                if (literal != "\"\"") findings.push_back({line, (*it)[1].str(), literal});
            }
            if (i == std::string::npos) break;
        }
    }
    return findings;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(InlineUserTexts, TheScanFindsALiteralInATextCallAndNothingElse) {
    struct TCase {
        const char* Source;
        std::vector<TFinding> Expected;
    };
    const TCase cases[] = {
        {"label->setText(\"Olá\");", {{1, "setText", "\"Olá\""}}},
        {"x;\nauto* b = new QPushButton(\"&Abrir\", this);", {{2, "QPushButton", "\"&Abrir\""}}},
        {"QLabel label(\"Servidor: \" + server);", {{1, "QLabel", "\"Servidor: \""}}},
        {"QMessageBox::warning(this, title(), \"Informe a senha.\");", {{1, "warning", "\"Informe a senha.\""}}},
        {"return QString(\"%1 notas\").arg(n);", {{1, "QString", "\"%1 notas\""}}},
        {"s = QStringLiteral(\"Aviso\");", {{1, "QStringLiteral", "\"Aviso\""}}},
        {"setText(Join(\"a\\\")\", QtText(id)));", {{1, "setText", "\"a\\\")\""}}},
        {"setText(QtText(THostText::PanelEmpty));", {}},
        {"setText(QtMessage<THostText::Money>(value));", {}},
        {"label->setText(\"\");", {}},
        {"setObjectName(\"closingTable\");", {}},
        {"qWarning(\"Unloading %s\", path);", {}},
        {"// setText(\"in a comment\")\n/* QLabel(\"nor here\") */", {}},
        {"const char* url = \"http://x/setText(\\\"y\\\")\";", {}},
        {"mySetText(\"a\"); setTextColour(\"b\");", {}},
        {"if (c == ')') setText(Label());", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(InlineTexts(c.Source), c.Expected) << c.Source;
}

TEST(InlineUserTexts, NoneInTheQtRendererOrTheHost) {
    std::vector<std::filesystem::path> sources;
    for (const char* folder : {"platform/qt", "host"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PM_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") sources.push_back(entry.path());
    // A scan of nothing would pass: the renderer's backend must be among them.
    ASSERT_NE(std::find(sources.begin(), sources.end(),
                        std::filesystem::path(PM_SOURCE_DIR) / "platform/qt/TQtBackend.cpp"),
              sources.end());
    for (const std::filesystem::path& file : sources)
        for (const TFinding& finding : InlineTexts(Read(file)))
            ADD_FAILURE() << file.string() << ", " << finding
                          << ": a text the user reads is written inline; take it from a message catalogue";
}
