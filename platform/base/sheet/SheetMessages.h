/*
 * Holds the texts of a failed workbook build, where BuildFailed takes the temporary file's path as
 * {1} and one of the Reason texts as {2}.
 */
#pragma once
// The spreadsheet writer's message catalogue (core/MessageCatalogue.h).
#include "core/MessageCatalogue.h"

enum class TSheetText {
    BuildFailed,
    ReasonDiskFull,
    ReasonNoPermission,
    ReasonNoFolder,
    ReasonSystem,
    ReasonLibrary,
};

inline constexpr TMessage<TSheetText> kSheetTexts[] = {
    {TSheetText::BuildFailed, "Não foi possível montar a planilha no arquivo temporário {1}: {2}."},
    {TSheetText::ReasonDiskFull, "o disco está cheio"},
    {TSheetText::ReasonNoPermission, "sem permissão de escrita na pasta temporária"},
    {TSheetText::ReasonNoFolder, "a pasta temporária não existe"},
    {TSheetText::ReasonSystem, "erro {1} do sistema"},
    {TSheetText::ReasonLibrary, "erro {1} do gerador de planilhas"},
};
static_assert(InIdOrder(kSheetTexts));

// The argument's value is unused; its type alone selects this table by overload.
constexpr const auto& Catalogue(TSheetText) { return kSheetTexts; }
