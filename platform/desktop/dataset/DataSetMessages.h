#pragma once
// The datasets' message catalogue (core/MessageCatalogue.h): what the
// errors of TClientDataSet and its fields tell the desktop's user, and the
// verbs and nouns those sentences take as values.
#include "core/MessageCatalogue.h"

enum class TDataSetText {
    FieldOfDataSet,
    FieldAlone,
    DataSetClosed,
    DataSetFieldWithoutName,
    DataSetFieldTwice,
    DataSetPacketLacksField,
    DataSetFieldKind,
    DataSetTextTooLong,
    DataSetTooManyRows,
    DataSetPacketUnreadable,
    DataSetNoRecord,
    DataSetNoField,
    FieldRenamedWhileActive,
    FieldNegativeWidth,
    FieldsChangeWhileActive,
    FieldOutsideDataSet,
    FieldWithoutDataSet,
    FieldReadAs,
    FieldNoRow,
    FieldSizeNotPositive,
    NoComponent,
    VerbRead,
    VerbEmpty,
    VerbMoveIn,
};

inline constexpr TMessage<TDataSetText> kDataSetTexts[] = {
    {TDataSetText::FieldOfDataSet, "Campo {1} de {2}"},
    {TDataSetText::FieldAlone, "Campo {1}"},
    {TDataSetText::DataSetClosed, "{1}: não é possível {2} o conjunto de dados, pois ele está fechado."},
    {TDataSetText::DataSetFieldWithoutName, "{1}: o campo {2} não tem FieldName."},
    {TDataSetText::DataSetFieldTwice, "{1}: há dois campos com o nome {2}."},
    {TDataSetText::DataSetPacketLacksField, "{1}: o pacote de dados recebido não tem o campo {2}."},
    {TDataSetText::DataSetFieldKind, "{1}: o campo {2} é do tipo {3}, mas o pacote de dados o traz como {4}."},
    {TDataSetText::DataSetTextTooLong,
     "{1}: o campo {2} comporta {3} caracteres, mas a linha {4} do pacote de dados traz um texto mais longo."},
    {TDataSetText::DataSetTooManyRows, "{1}: o pacote de dados tem linhas demais ({2})."},
    {TDataSetText::DataSetPacketUnreadable, "{1}: o pacote de dados recebido é inválido ({2})."},
    {TDataSetText::DataSetNoRecord, "{1}: não há registro {2}; o conjunto de dados tem {3}."},
    {TDataSetText::DataSetNoField, "{1}: não há campo com o nome {2}."},
    {TDataSetText::FieldRenamedWhileActive,
     "{1}: não pode passar a se chamar {2} enquanto o conjunto de dados está aberto."},
    {TDataSetText::FieldNegativeWidth, "{1}: a largura de exibição {2} é negativa."},
    {TDataSetText::FieldsChangeWhileActive, "{1}: os campos de {2} não podem mudar enquanto ele está aberto."},
    {TDataSetText::FieldOutsideDataSet, "{1} deve estar dentro de um TClientDataSet, não de {2}."},
    {TDataSetText::FieldWithoutDataSet, "{1}: o campo não pertence a nenhum conjunto de dados."},
    {TDataSetText::FieldReadAs, "{1}: um campo do tipo {2} não pode ser lido como {3}."},
    {TDataSetText::FieldNoRow, "{1}: não há linha {2}; o conjunto de dados tem {3}."},
    {TDataSetText::FieldSizeNotPositive, "{1}: o tamanho {2} deve ser positivo."},
    {TDataSetText::NoComponent, "nenhum componente"},
    {TDataSetText::VerbRead, "ler"},
    {TDataSetText::VerbEmpty, "esvaziar"},
    {TDataSetText::VerbMoveIn, "percorrer"},
};
static_assert(InIdOrder(kDataSetTexts));

constexpr const auto& Catalogue(TDataSetText) { return kDataSetTexts; }
