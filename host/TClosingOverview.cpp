#include "TClosingOverview.h"

#include <map>

#include "core/Exceptions.h"
#include "data/TDataPacketReader.h"
#include "framework/CheckResultServ.h"
#include "framework/TClientSession.h"
#include "framework/TManifestationLimits.h"
#include "services/TrdmPendenciasClient.h"

namespace host {

namespace {

std::size_t ColumnOf(const TPacketTable& table, const char* name, TFieldKind kind) {
    const std::optional<std::size_t> column = table.FindColumn(name);
    if (!column || table.Column(*column).Kind != kind)
        throw Exception(std::string("A resposta de getResumoFechamentos não traz a coluna ") + name +
                        " como o cliente a espera. Verifique se o servidor de aplicação é da mesma versão.");
    return *column;
}

}  // namespace

std::vector<TClosingRow> ReadClosingOverview(const TDataPacket& packet) {
    const TPacketTable t = TDataPacketReader::Read(packet);
    const std::size_t company = ColumnOf(t, "CDEMPRESA", TFieldKind::String),
                      name = ColumnOf(t, "NMEMPRESA", TFieldKind::String),
                      ie = ColumnOf(t, "CDINSCESTA", TFieldKind::String),
                      closing = ColumnOf(t, "DTFECHMANIF", TFieldKind::DateTime),
                      notes = ColumnOf(t, "QTNOTAS", TFieldKind::Integer),
                      value = ColumnOf(t, "VRNOTAS", TFieldKind::Float),
                      oldest = ColumnOf(t, "DTEMISSAO", TFieldKind::DateTime),
                      limitDays = ColumnOf(t, "NRDIASPRAZO", TFieldKind::Integer),
                      limitDate = ColumnOf(t, "DTPRAZO", TFieldKind::DateTime),
                      daysLeft = ColumnOf(t, "NRDIASRESTANTES", TFieldKind::Integer),
                      today = ColumnOf(t, "DTREFERENCIA", TFieldKind::DateTime);
    std::vector<TClosingRow> rows;
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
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
        if (!t.IsNull(limitDate, r)) row.LimitDate = t.DateTime(limitDate, r);
        if (!t.IsNull(daysLeft, r)) row.DaysLeft = t.Integer(daysLeft, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

TClosingOverviewSource::TClosingOverviewSource() {
    connection_.SetServerName(TrdmPendenciasClient::kServerName);
    connection_.SetServerGUID(TrdmPendenciasClient::kServerGuid);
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
    for (const TClosingRow& row : rows) limits[row.Company] = row.LimitDays;
    TManifestationLimits::Instance().Set(std::move(limits), rows.empty() ? TDateTime() : rows.front().ServerToday);
    return rows;
}

}  // namespace host
