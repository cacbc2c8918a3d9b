#pragma once
// The base's message catalogue (core/MessageCatalogue.h): what its errors
// tell a user of the values and of the dates, and the nouns that name the
// kinds of values and of the packets' columns inside the sentences. The
// desktop's datasets, controls and packages have catalogues of their own
// (dataset/DataSetMessages.h, ui/DesktopMessages.h).
#include "MessageCatalogue.h"

enum class TPlatformText {
    ConvertValue,
    ConvertKind,
    InvalidDateTime,
    KindNull,
    KindBoolean,
    KindInteger,
    KindNumber,
    KindText,
    KindDateTime,
    KindDataPacket,
    KindArray,
    KindError,
    SystemErrorOther,
};

inline constexpr TMessage<TPlatformText> kPlatformTexts[] = {
    {TPlatformText::ConvertValue, "O valor {1} ({2}) não pode ser convertido em {3}."},
    {TPlatformText::ConvertKind, "Um valor do tipo {1} não pode ser convertido em {2}."},
    {TPlatformText::InvalidDateTime, "A data e hora {1} não existe no calendário."},
    {TPlatformText::KindNull, "vazio"},
    {TPlatformText::KindBoolean, "lógico"},
    {TPlatformText::KindInteger, "inteiro"},
    {TPlatformText::KindNumber, "número"},
    {TPlatformText::KindText, "texto"},
    {TPlatformText::KindDateTime, "data e hora"},
    {TPlatformText::KindDataPacket, "pacote de dados"},
    {TPlatformText::KindArray, "lista"},
    {TPlatformText::KindError, "erro"},
    {TPlatformText::SystemErrorOther, "{1} (erro {2} do sistema)"},
};
static_assert(InIdOrder(kPlatformTexts));

constexpr const auto& Catalogue(TPlatformText) { return kPlatformTexts; }
