/*
 * Turns plain row structs into data packets, writing each value by column index, so the index
 * order here must match the column lists from PacketColumns.h.
 */
#include "Packets.h"

#include "PacketColumns.h"
#include "data/TDataPacketWriter.h"

TDataPacket FiltroPacket(const std::vector<TFiltroRow>& rows) {
    TDataPacketWriter writer(FilterColumns());
    for (const TFiltroRow& row : rows) {
        writer.AppendRow();
        writer.SetDateTime(0, row.Fechamento);
        writer.SetString(1, row.Empresa);
        writer.SetString(2, row.Nome);
        writer.SetString(3, row.IE);
    }
    return writer.Finish();
}

TDataPacket PendenciasPacket(const std::vector<TPendenciaRow>& rows) {
    TDataPacketWriter writer(PendingListColumns());
    for (const TPendenciaRow& row : rows) {
        writer.AppendRow();
        writer.SetString(0, row.Chave);
        writer.SetString(1, row.Razao);
        // An empty optional is skipped and its column is never set for that row.
        if (row.Emissao) writer.SetDateTime(2, *row.Emissao);
        writer.SetString(3, row.Status);
        writer.SetString(4, row.Situacao);
        if (row.Valor) writer.SetFloat(5, *row.Valor);
        writer.SetString(6, row.Empresa);
        writer.SetString(7, row.NomeEmpresa);
    }
    return writer.Finish();
}

std::vector<TPendenciaRow> SomePendencias(int n) {
    std::vector<TPendenciaRow> rows(n);
    // Overwrites the last four of the key's 44 characters: row 0 ends in 1000, row 1 in 1001. The
    // length holds for up to 9000 rows.
    for (int i = 0; i < n; ++i) rows[i].Chave.replace(40, 4, std::to_string(1000 + i));
    return rows;
}
