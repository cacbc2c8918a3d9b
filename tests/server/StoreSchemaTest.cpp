// A store at the current version that was changed from outside is refused
// when opened, init included, naming every part it lacks; a whole one opens.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "store/EStoreError.h"

using namespace server;
using namespace servertest;

namespace {

// Fault keeps its default, Failed, when the store opens, so a successful opening is told by What
// alone.
struct TOpening {
    std::string What;
    TStoreFault Fault = TStoreFault::Failed;
};

// Turns an opening into a value: the store lives just inside the try block, so it is closed again
// before the caller touches the schema.
TOpening OpeningOf(const TStoreOptions& options) {
    try {
        TStore store(options);
    } catch (const EStoreError& e) {
        return {e.what(), e.Fault()};
    }
    return {"(opened)"};
}

}  // namespace

class StoreSchemaTest : public StoreTest {};

// A suite derived from StoreTest needs an instantiation of its own; the one made for StoreTest
// does not reach it.
INSTANTIATE_TEST_SUITE_P(Engines, StoreSchemaTest, kEngines, EngineName);

TEST_P(StoreSchemaTest, ADamagedSchemaIsRefusedNamingWhatIsMissing) {
    const struct {
        const char* Change;
        const char* Undo;
        std::vector<std::string> Named;
    } cases[] = {
        {"ALTER TABLE received_notes RENAME TO received_notes_old",
         "ALTER TABLE received_notes_old RENAME TO received_notes",
         {"a tabela received_notes", "o índice received_notes_awaiting"}},
        {"ALTER TABLE companies RENAME COLUMN auto_ciencia TO automatic",
         "ALTER TABLE companies RENAME COLUMN automatic TO auto_ciencia",
         {"a coluna auto_ciencia da tabela companies"}},
        {"DROP INDEX state_registrations_by_cnpj",
         "CREATE INDEX state_registrations_by_cnpj ON state_registrations (cnpj)",
         {"o índice state_registrations_by_cnpj da tabela state_registrations"}},
    };
    store.reset();
    EXPECT_EQ(OpeningOf({Db(), false}).What, "(opened)");
    for (const auto& c : cases) {
        // Renaming received_notes takes its index along to the renamed table, so that one change
        // has to be reported as two parts.
        Raw().Execute(c.Change);
        for (const bool create : {false, true}) {  // serve's opening and init's
            const TOpening opening = OpeningOf({Db(), create});
            EXPECT_EQ(opening.Fault, TStoreFault::Damaged) << c.Change << ": " << opening.What;
            EXPECT_NE(opening.What.find("está danificado"), std::string::npos) << opening.What;
            for (const std::string& part : c.Named)
                EXPECT_NE(opening.What.find(part), std::string::npos) << c.Change << ": " << opening.What;
        }
        // The undo comes before the next case so that each sees its own damage alone, and the
        // opening after it proves the schema whole again.
        Raw().Execute(c.Undo);
        EXPECT_EQ(OpeningOf({Db(), false}).What, "(opened)") << c.Undo;
    }
}
