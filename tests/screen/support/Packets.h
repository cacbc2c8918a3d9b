#pragma once
// Data packets as rdmPendencias sends them, for scripting replies.
#include <optional>
#include <string>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"

struct TFiltroRow {
    TDateTime Fechamento;
    std::string Empresa, Nome, IE;
};

struct TPendenciaRow {
    std::string Chave = "35240612345678000190550010000012341000012340";
    std::string Razao = "Fornecedor Exemplo Ltda";
    std::optional<TDateTime> Emissao = TDateTime::EncodeDate(2024, 6, 3);
    std::string Status = "0";
    std::string Situacao = "0";
    std::optional<double> Valor = 100.0;
    std::string Empresa = "01";
    std::string NomeEmpresa = "Empresa Um";
};

TDataPacket FiltroPacket(const std::vector<TFiltroRow>& rows);
TDataPacket PendenciasPacket(const std::vector<TPendenciaRow>& rows);
// n rows differing in their access keys.
std::vector<TPendenciaRow> SomePendencias(int n);
