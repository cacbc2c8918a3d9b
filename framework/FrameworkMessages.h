/*
 * Pairs each framework message id with its Portuguese text. Code that raises an error names an id:
 * GlyphFromLines and TMessages fill a text's {1}, {2} and so on through Message, with their
 * arguments in that order, and take a text without placeholders through TextOf. Catalogue ties the
 * enum type to its table.
 */
#pragma once
// The framework's message catalogue (core/MessageCatalogue.h): the texts of
// the re-authentication, the message tables and the glyphs that the
// screens' layouts carry.
#include "core/MessageCatalogue.h"

// A new id needs its row at the same position in kFrameworkTexts, since the table is checked to be
// in id order.
enum class TFrameworkText {
    AuthorizeCaption,
    AuthorizePrompt,
    AuthorizeRefused,
    AuthorizeCancelled,
    AuthorizeWithoutConnection,
    MessageLineWithoutBar,
    MessageLineWithoutKey,
    MessageLineRepeatsKey,
    MessageKeyMissing,
    GlyphNotPaletteEntry,
    GlyphWithoutRows,
    GlyphEmptyRow,
    GlyphPaletteAfterRows,
    GlyphRowWidth,
    GlyphUnknownCharacter,
};

// The placeholders fix the order of the caller's arguments. For GlyphRowWidth these are line
// number, line, its width and the first row's width: a fourth line 'okk' under a first row of four
// reports 4, 'okk', 3 and 4.
inline constexpr TMessage<TFrameworkText> kFrameworkTexts[] = {
    {TFrameworkText::AuthorizeCaption, "Autorização"},
    {TFrameworkText::AuthorizePrompt, "Senha do operador {1}:"},
    {TFrameworkText::AuthorizeRefused, "Senha incorreta ou operação não autorizada."},
    {TFrameworkText::AuthorizeCancelled, "Operação não autorizada: a senha não foi informada."},
    {TFrameworkText::AuthorizeWithoutConnection,
     "A autorização da operação {1} precisa de uma conexão com o servidor de aplicação."},
    {TFrameworkText::MessageLineWithoutBar,
     "A linha {1} ('{2}') da tabela de mensagens não tem '|' entre chave e texto."},
    {TFrameworkText::MessageLineWithoutKey, "A linha {1} ('{2}') da tabela de mensagens tem a chave vazia."},
    {TFrameworkText::MessageLineRepeatsKey, "A linha {1} ('{2}') da tabela de mensagens repete a chave {3}."},
    {TFrameworkText::MessageKeyMissing, "A tabela de mensagens {1} não tem mensagem com a chave '{2}'."},
    {TFrameworkText::GlyphNotPaletteEntry, "A linha {1} ('{2}') do desenho não é uma cor da paleta c=RRGGBB."},
    {TFrameworkText::GlyphWithoutRows, "O desenho não tem linhas de pixels."},
    {TFrameworkText::GlyphEmptyRow, "A linha {1} ('{2}') do desenho está vazia."},
    {TFrameworkText::GlyphPaletteAfterRows,
     "A linha {1} ('{2}') do desenho é uma cor da paleta; as cores devem vir antes das linhas de pixels."},
    {TFrameworkText::GlyphRowWidth,
     "A linha {1} ('{2}') do desenho tem {3} pixels de largura; a primeira linha tem {4}."},
    {TFrameworkText::GlyphUnknownCharacter,
     "A linha {1} ('{2}') do desenho usa o caractere '{3}', que não está na paleta."},
};
// Stops the build when a row is out of place.
static_assert(InIdOrder(kFrameworkTexts));

// Only the parameter's type matters: it selects this table by overload, and the id's value is
// ignored.
constexpr const auto& Catalogue(TFrameworkText) { return kFrameworkTexts; }
