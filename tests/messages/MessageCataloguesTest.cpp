// Every catalogue, entry by entry: each has its text, in Portuguese, with
// its placeholders numbered from {1} without a gap; the server's codes are
// those docs/protocol.md documents.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "EnglishWords.h"
#include "contract/ServerMessages.h"
#include "core/PlatformMessages.h"
#include "dataset/DataSetMessages.h"
#include "dfe/DfeMessages.h"
#include "framework/FrameworkMessages.h"
#include "log/LogMessages.h"
#include "manifest/ManifestMessages.h"
#include "manifestation/ManifestationMessages.h"
#include "net/ConnectionMessages.h"
#include "store/StoreMessages.h"
#include "ui/DesktopMessages.h"
#ifdef PM_WITH_HOST
#include "host/HostMessages.h"
#endif

namespace {

// What is wrong with one entry's text; empty when nothing is.
std::vector<std::string> Problems(std::string_view text) {
    std::vector<std::string> problems;
    // The empty text returns at once: front() and back() below need at least one character, and
    // the other findings would say nothing more about it.
    if (text.empty()) return {"no text"};
    // The casts matter for the accented texts: where char is signed, the bytes of a UTF-8 "ã" are
    // negative, and std::isspace is undefined for such values.
    if (std::isspace(static_cast<unsigned char>(text.front())) || std::isspace(static_cast<unsigned char>(text.back())))
        problems.push_back("blanks at an end");
    const std::size_t count = PlaceholderCount(text);
    // Looks for each number up to the count, so a gap is named together with the count: "A empresa
    // {2} não tem a IE." counts 2, has no {1}, and gives "no {1} below {2}". A text without
    // placeholders skips the loop.
    for (std::size_t n = 1; n <= count; ++n)
        if (text.find("{" + std::to_string(n) + "}") == std::string_view::npos)
            problems.push_back("no {" + std::to_string(n) + "} below {" + std::to_string(count) + "}");
    for (const std::string& word : EnglishWords(text)) problems.push_back("the English word '" + word + "'");
    return problems;
}

// Taking the table by reference to an array lets the compiler deduce N, so an entry added to a
// catalogue is walked without a change here.
template <class TEntry, std::size_t N>
void Walk(const char* name, const TEntry (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        // Names the catalogue, index and text in each failure of this round, since the
        // expectations below don't say which entry they looked at.
        SCOPED_TRACE(std::string(name) + " entry " + std::to_string(i) + ": " + std::string(table[i].Text));
        EXPECT_EQ(static_cast<std::size_t>(table[i].Id), i) << "the entry is not at its id's place";
        for (const std::string& problem : Problems(table[i].Text)) ADD_FAILURE() << problem;
    }
}

}  // namespace

TEST(MessageCatalogues, EveryEntryHasItsPortugueseText) {
    Walk("platform", kPlatformTexts);
    Walk("dataset", kDataSetTexts);
    Walk("desktop", kDesktopTexts);
    Walk("framework", kFrameworkTexts);
    Walk("connection", kConnectionTexts);
    Walk("server", server::kServerTexts);
#ifdef PM_WITH_HOST
    Walk("host", host::kHostTexts);
#endif
    Walk("dfe", server::detail::kDfeTexts);
    Walk("manifest", server::kManifestTexts);
    Walk("manifestation", server::kManifestationTexts);
    Walk("store", server::kStoreTexts);
    Walk("log", server::kLogTexts);
}

// Tries the check itself on bad texts, since the walk above would also pass if Problems found
// nothing.
TEST(MessageCatalogues, TheWalkFindsAMissingTextAGapAndEnglish) {
    EXPECT_EQ(Problems(""), std::vector<std::string>{"no text"});
    EXPECT_EQ(Problems("A empresa {2} não tem a IE."), std::vector<std::string>{"no {1} below {2}"});
    // One problem per English word, in the order of the text; {1} is there, so no gap is reported.
    EXPECT_EQ(Problems("company {1} is not registered"),
              (std::vector<std::string>{"the English word 'company'", "the English word 'is'", "the English word 'not'",
                                        "the English word 'registered'"}));
    EXPECT_TRUE(Problems("O campo IE ({1}) não está no formato; informe no máximo {2}.").empty());
}

TEST(MessageCatalogues, ValuesFillThePlaceholdersInOrder) {
    // Two values for three placeholders: {1} is filled both times it occurs, and {3}, which has no
    // value, stays as written.
    EXPECT_EQ(FormatMessage("{2} antes de {1}, {1} de novo; {3} fica", {"a", "b"}),
              "b antes de a, a de novo; {3} fica");
    EXPECT_EQ(Message<server::TServerText::UnknownCompany>("'31'"),
              "A empresa '31' não está cadastrada. Verifique o código da empresa.");
}

TEST(MessageCatalogues, EveryServerCodeIsDocumentedInTheProtocol) {
    std::ifstream in(PROTOCOL_DOC);
    ASSERT_TRUE(in) << PROTOCOL_DOC;
    std::stringstream doc;
    doc << in.rdbuf();
    // A set, so a code that several entries share is looked up and reported once.
    std::set<std::uint32_t> codes;
    for (const auto& entry : server::kServerTexts) codes.insert(static_cast<std::uint32_t>(entry.Code));
    for (const auto& entry : server::kManifestTexts) codes.insert(static_cast<std::uint32_t>(entry.Code));
    codes.insert(static_cast<std::uint32_t>(TRpcErrorCode::UnreadableRequest));  // raised with the codec's text
    // The bars and blanks around the number make it a whole table cell: code 12 isn't taken as
    // found in "| 112 |".
    for (std::uint32_t code : codes)
        EXPECT_NE(doc.str().find("| " + std::to_string(code) + " |"), std::string::npos)
            << "code " << code << " is not in the error codes table of docs/protocol.md";
}
