/*
 * Fetches the overview of closings from the application server and turns its packet into typed
 * rows. Load makes the remote call, checks the result and gives the packet to ReadClosingOverview,
 * which finds its columns before it reads a row. The rows go back to the caller, and the company
 * limits in them go to the shared TManifestationLimits. A failure in the call or the reading
 * raises before those limits are touched.
 */
#include "TClosingOverview.h"

#include <map>

#include "core/Exceptions.h"
#include "data/TDataPacketReader.h"
#include "framework/CheckResultServ.h"
#include "framework/TClientSession.h"
#include "framework/TManifestationLimits.h"
#include "protocol/RdmPendenciasContract.h"
#include "services/TrdmPendenciasClient.h"

namespace host {

namespace {

// The lookup happens while compiling, so a name that yields no constant stops the build.
consteval protocol::TColumnSpec Overview(std::string_view name) {
    return protocol::ColumnNamed(protocol::kClosingOverviewColumns, name);
}

// Where the packet carries the column as its declaration has it: the same
// name and kind.
std::size_t ColumnOf(const TPacketTable& table, const protocol::TColumnSpec& declared) {
    const std::optional<std::size_t> column = table.FindColumn(declared.Name);
    // A column of another kind is refused like a missing one, because the reading below picks its
    // accessors by the declared kind.
    if (!column || table.Column(*column).Kind != declared.Kind)
        throw Exception("A resposta de " +
                        std::string(protocol::MethodName(protocol::TRdmMethod::getResumoFechamentos)) +
                        " não traz a coluna " + std::string(declared.Name) +
                        " como o cliente a espera. Verifique se o servidor de aplicação é da mesma versão.");
    return *column;
}

}  // namespace

std::vector<TClosingRow> ReadClosingOverview(const TDataPacket& packet) {
    const TPacketTable t = TDataPacketReader::Read(packet);
    // Resolved ahead of the loop, so a packet that lacks a column raises even when it has no rows.
    const std::size_t company = ColumnOf(t, Overview("CDEMPRESA")), name = ColumnOf(t, Overview("NMEMPRESA")),
                      ie = ColumnOf(t, Overview("CDINSCESTA")), closing = ColumnOf(t, Overview("DTFECHMANIF")),
                      notes = ColumnOf(t, Overview("QTNOTAS")), value = ColumnOf(t, Overview("VRNOTAS")),
                      oldest = ColumnOf(t, Overview("DTEMISSAO")), limitDays = ColumnOf(t, Overview("NRDIASPRAZO")),
                      limitDate = ColumnOf(t, Overview("DTPRAZO")), daysLeft = ColumnOf(t, Overview("NRDIASRESTANTES")),
                      today = ColumnOf(t, Overview("DTREFERENCIA"));
    std::vector<TClosingRow> rows;
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        // The values go in by position and must follow the order of TClosingRow's members; the two
        // nullopt are LimitDate and DaysLeft.
        TClosingRow row{std::string(t.String(company, r)),
                        std::string(t.String(name, r)),
                        std::string(t.String(ie, r)),
                        t.DateTime(closing, r),
                        t.Integer(notes, r),
                        t.Float(value, r),
                        t.DateTime(oldest, r),
                        static_cast<int>(t.Integer(limitDays, r)),
                        std::nullopt,
                        std::nullopt,
                        t.DateTime(today, r)};
        // A null stays nullopt, which keeps "no limit running" apart from zero days left, meaning
        // due today.
        if (!t.IsNull(limitDate, r)) row.LimitDate = t.DateTime(limitDate, r);
        if (!t.IsNull(daysLeft, r)) row.DaysLeft = t.Integer(daysLeft, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

TClosingOverviewSource::TClosingOverviewSource() {
    connection_.SetServerName(std::string(protocol::kRdmPendenciasName));
    connection_.SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    // Host and port are read at each connection, not here, so the session may get them after this
    // object is built.
    connection_.BeforeConnect = [this](TObject*) {
        connection_.SetHost(TClientSession::Instance().Host());
        connection_.SetPort(TClientSession::Instance().Port());
    };
}

std::vector<TClosingRow> TClosingOverviewSource::Load() {
    TrdmPendenciasClient server(connection_);
    std::vector<TClosingRow> rows =
        ReadClosingOverview(CheckResultServ(server.getResumoFechamentos(), true, 0).AsDataPacket());
    std::map<std::string, int, std::less<>> limits;
    // A company with two IEs has two rows but one entry here, the later row's limit replacing the
    // earlier one.
    for (const TClosingRow& row : rows) limits[row.Company] = row.LimitDays;
    // The rows carry the server's date, so the first is enough; without rows, an empty map and a
    // default date are handed over.
    TManifestationLimits::Instance().Set(std::move(limits), rows.empty() ? TDateTime() : rows.front().ServerToday);
    return rows;
}

}  // namespace host
