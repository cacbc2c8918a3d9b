#pragma once
// The values that a spreadsheet spoils when it guesses their kind: codes
// with leading zeros, an IE with its zeros and one with points, a 44-digit
// access key, a formula, accents, an empty text, negative and large amounts,
// a day and a moment.
#include "core/TDateTime.h"
#include "sheet/SheetTable.h"

inline constexpr const char* kAwkwardKey = "35261212345678000190550010000001231000001234";

inline TSheetTable AwkwardTable() {
    return {{{"Empresa", TSheetKind::Text},
             {"IE", TSheetKind::Text},
             {"Chave de acesso", TSheetKind::Text},
             {"Emitente", TSheetKind::Text},
             {"Notas", TSheetKind::Integer},
             {"Valor", TSheetKind::Number},
             {"Emissão", TSheetKind::Date},
             {"Concluída em", TSheetKind::DateTime}},
            {{std::string("01"), std::string("0012345678"), std::string(kAwkwardKey), std::string("=1+2"), 3.0, 1234.5,
              TDateTime::EncodeDate(2026, 12, 11), TDateTime::Encode({2026, 12, 11, 8, 5, 0, 0})},
             {std::string("002"), std::string("110.042.490.114"), std::string(kAwkwardKey),
              std::string("Indústria São João Ltda"), 0.0, -7600.5, TDateTime::EncodeDate(2000, 1, 1),
              TDateTime::Encode({2027, 1, 4, 23, 59, 0, 0})},
             {std::string(), std::monostate{}, std::string("-"), std::string("@soma"), std::monostate{}, 0.0,
              std::monostate{}, std::monostate{}}}};
}
